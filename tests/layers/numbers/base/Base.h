#pragma once

// The library's own code may write the numbers it defines: only the hosts' side is checked.
inline int Forward(int selector)
{
    return selector == 29 ? Dispatch(HostProtocol::kMagic, 29, 1) : 0;
}
