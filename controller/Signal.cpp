/*
 * Connection and ConnectionBlocker work on a slot only through its id, looked up anew for each
 * operation, so a handle that outlives its signal finds nothing.
 */
#include "controller/Signal.h"

qx_signal_detail::SlotEntry* Connection::FindEntry() const
{
    const std::shared_ptr<qx_signal_detail::SignalInternalsInterface> signal = signal_.lock();
    return signal ? signal->FindSlot(id_) : nullptr;
}

void Connection::Disconnect()
{
    // The entry stays in the list, so a running pass keeps its positions; a later compaction
    // removes it.
    if (qx_signal_detail::SlotEntry* entry = FindEntry())
        entry->tracker.reset();
    signal_.reset();
}

void Connection::Reassign(Connection&& other)
{
    // Otherwise Disconnect would drop the very slot being kept.
    if (&other == this)
        return;
    Disconnect();
    *this = std::move(other);
}

bool Connection::IsConnected() const
{
    const qx_signal_detail::SlotEntry* entry = FindEntry();
    return entry != nullptr && entry->IsConnected();
}

ConnectionBlocker::ConnectionBlocker(const Connection& connection) : connection_(connection)
{
    qx_signal_detail::SlotEntry* entry = connection_.FindEntry();
    // Leaves setBlock_ false, so an inner blocker's end does not lift the outer block.
    if (entry != nullptr && entry->IsConnected() && entry->blocked)
        return;
    if (entry != nullptr)
        entry->blocked = true;
    setBlock_ = true;
}

ConnectionBlocker::~ConnectionBlocker()
{
    if (!setBlock_)
        return;
    if (qx_signal_detail::SlotEntry* entry = connection_.FindEntry())
        entry->blocked = false;
}
