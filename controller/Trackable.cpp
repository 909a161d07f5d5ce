/*
 * Makes a fresh lifetime token for every construction, copies included, and for every reset.
 */
#include "controller/Trackable.h"

Trackable::Trackable() : internals_(std::make_shared<qx_signal_detail::TrackableInternals>())
{
}

Trackable::Trackable(const Trackable&) : Trackable()
{
}

void Trackable::ResetTracking()
{
    internals_ = std::make_shared<qx_signal_detail::TrackableInternals>();
}
