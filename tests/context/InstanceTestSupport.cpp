/*
 * Lets tests question running plug-in instances over the message bus and edit the state they save.
 * A probe's constructor installs lasting handlers that log broadcasts and parameter events in
 * arrival order, while its request methods add a handler just for the duration of one send.
 * Requests that expect a single answer go through one shared helper, which keeps a reply only if
 * its UUID and path match. The chunk functions unpack a saved chunk down to its context
 * dictionary, or put a changed dictionary back and pack it again.
 */
#include "tests/context/InstanceTestSupport.h"

#include <utility>

#include "QxBase/Util/ConfigFile.h"
#include "context/messaging/Plexhub.h"
#include "platform/registry/Registry.h"
#include "plugin/StateChunk.h"

namespace TestSupport {

namespace {

using namespace RemoteKVC;

// The instances that this program makes without a library path (the context's own, linked in or
// through the plug-in library) find the shared-data library of this build where a user's registry
// would name it. Written before any test, so that the process's first load already sees it.
class BuiltLibraryEnvironment : public ::testing::Environment {
public:
    // Runs inside RUN_ALL_TESTS, ahead of the first test's fixture, so an instance made earlier,
    // for example by a static initialiser, would not find this path.
    void SetUp() override
    {
        const String key = String(Plexhub::kSettingsKey).Arg(Plexhub::kCompanyName).Arg(Plexhub::kProductName);
        Util::ConfigFile(key, ::Registry::CurrentUser()).SetString(Plexhub::kPathValueName, QX_DATAMUX_INSTALL);
    }
};

// The initialiser is what matters: it registers the environment before main runs. GoogleTest owns
// the object and deletes it, so nothing here may.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new BuiltLibraryEnvironment);

}  // namespace

SiblingProbe::SiblingProbe() : client_(44100.0f, 2, BuiltRegistry())
{
    for (const char* name : {kHelloMessage, kGoodbyeMessage}) {
        client_.AddHandler(name, &tracker_, [this, name](const IPC::Payload& payload, uint32_t) {
            if (const std::optional<Util::QxUUID> uuid = ReadUUID(ViewOf(payload)))
                heard.push_back({name, *uuid});
        });
    }
    // A change is logged under the UUID it leads to, so a test that restores a saved UUID finds
    // that one in the log, not the one given up.
    client_.AddHandler(kUUIDChangedMessage, &tracker_, [this](const IPC::Payload& payload, uint32_t) {
        if (const std::optional<UUIDChange> change = ReadUUIDChanged(ViewOf(payload)))
            heard.push_back({kUUIDChangedMessage, change->newUUID});
    });
    client_.AddHandler(kEventMessage, &tracker_, [this](const IPC::Payload& payload, uint32_t) {
        if (std::optional<Event> event = ReadEvent(ViewOf(payload)))
            events.push_back(std::move(*event));
    });
}

// Keeps arrival order and duplicates; tests rely on this when they compare counts before and after
// a start and take the last entry as the newest instance.
std::vector<Util::QxUUID> SiblingProbe::UUIDsOf(const char* name) const
{
    std::vector<Util::QxUUID> found;
    for (const auto& entry : heard) {
        if (entry.name == name)
            found.push_back(entry.uuid);
    }
    return found;
}

namespace {

// Sends the request with a handler for its answer installed while the send runs.
template <class Read>
std::optional<Answer> Ask(IPC::MessageClient_Plexhub& client, const char* requestName, const char* replyName,
                          const Packer& payload, const Util::QxUUID& uuid, const char* path, Read read)
{
    // The handler writes to this local by reference, so it must not run after the return. If
    // several replies match, the last one wins.
    std::optional<Answer> answer;
    DestructorObserver tracker;
    client.AddHandler(replyName, &tracker, [&](const IPC::Payload& reply, uint32_t) {
        std::optional<Answer> got = read(ViewOf(reply));
        if (got && got->publisherUUID == uuid && got->kvcPath.Bytes() == path)
            answer = std::move(got);
    });
    // The result is read as soon as the send returns, with no pumping or waiting. A reply that
    // comes later counts as no answer, which is what a request to another process gets.
    client.Send(requestName, payload.View());
    return answer;
}

}  // namespace

// No answer and an answer that reports failure both give nullopt.
std::optional<Bytes> SiblingProbe::Get(const Util::QxUUID& uuid, const char* path, const char* kind)
{
    const std::optional<Answer> answer =
        Ask(client_, kGetMessage, kGotMessage, PackRequest(Request{uuid, String(path), String(kind), {}}), uuid, path,
            [](ByteView bytes) { return ReadGot(bytes); });
    if (!answer || !answer->success)
        return std::nullopt;
    return answer->bytes;
}

// An empty text is still a value: a first instance's name reads as "", while an unreadable path
// gives nullopt.
std::optional<std::string> SiblingProbe::GetText(const Util::QxUUID& uuid, const char* path)
{
    const std::optional<Bytes> bytes = Get(uuid, path, "string");
    if (!bytes)
        return std::nullopt;
    return DecodeStringValue(*bytes).Bytes();
}

// True means the publisher reported success, not that it kept the exact value: setting an output
// gain of 40 succeeds and then reads back as 10.
bool SiblingProbe::Set(const Util::QxUUID& uuid, const char* path, const char* kind, const Bytes& value)
{
    const std::optional<Answer> answer =
        Ask(client_, kSetMessage, kSetResultMessage, PackSet(Request{uuid, String(path), String(kind), value}), uuid,
            path, [](ByteView bytes) { return ReadSetResult(bytes); });
    return answer && answer->success;
}

// Returns the bytes that came with the answer; later changes arrive separately in events.
std::optional<Bytes> SiblingProbe::Subscribe(const Util::QxUUID& uuid, const char* path, const char* kind)
{
    const std::optional<Answer> answer = Ask(client_, kSubscribeMessage, kSubscribeResultMessage,
                                             PackRequest(Request{uuid, String(path), String(kind), {}}), uuid, path,
                                             [](ByteView bytes) { return ReadSubscribeResult(bytes); });
    if (!answer || !answer->success)
        return std::nullopt;
    return answer->bytes;
}

// Unlike the single-answer requests, this gathers each readable UUID that arrives during the send,
// unfiltered and in order of reply.
std::vector<Util::QxUUID> SiblingProbe::RequestUUIDs()
{
    std::vector<Util::QxUUID> found;
    DestructorObserver tracker;
    client_.AddHandler(kUUIDMessage, &tracker, [&](const IPC::Payload& payload, uint32_t) {
        if (const std::optional<Util::QxUUID> uuid = ReadUUID(ViewOf(payload)))
            found.push_back(*uuid);
    });
    client_.Send(kRequestUUIDsMessage, IPC::Payload{});
    return found;
}

// An unreadable chunk, unparsable text and an absent entry all come back as an empty dictionary,
// so a test should check for a key it expects.
Util::Dictionary ContextStateOf(const std::vector<uint8_t>& chunk)
{
    const auto text = StateChunk::DecompressChunk(static_cast<uint32_t>(chunk.size()), chunk.data());
    if (!text)
        return {};
    const std::optional<Util::Dictionary> root = StateChunk::ParseState(*text);
    if (!root)
        return {};
    return root->GetDictionary("Context State").value_or(Util::Dictionary());
}

// Replaces just the context entry and keeps the rest of the root as parsed. An empty vector
// signals failure at any step.
std::vector<uint8_t> WithContextState(const std::vector<uint8_t>& chunk, const Util::Dictionary& contextState)
{
    const auto text = StateChunk::DecompressChunk(static_cast<uint32_t>(chunk.size()), chunk.data());
    if (!text)
        return {};
    std::optional<Util::Dictionary> root = StateChunk::ParseState(*text);
    if (!root)
        return {};
    (*root)["Context State"] = Util::Value(contextState);
    const std::string serialised = StateChunk::SerialiseState(*root);
    // The buffer must have its full size before the write, which fills it through a raw pointer
    // and cannot grow it.
    std::vector<uint8_t> edited(StateChunk::ChunkSizeOf(serialised));
    if (!StateChunk::WriteChunk(serialised, static_cast<uint32_t>(edited.size()), edited.data()))
        return {};
    return edited;
}

}  // namespace TestSupport
