#include "base/Base.h"

void Named()
{
    Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::EditorCommand), kUI, nullptr);
    settings.channelConfig = HostProtocol::kChannelStereo;
    Call(512);
}

void Bare()
{
    Dispatch(HostProtocol::kMagic, 29, 1, nullptr);
    EXPECT_EQ(calls[0].selector, 17);
    settings.channelConfig = 2;
}
