#pragma once
// CInstrument: an instrument of a collection and, once downloaded, its downloaded form and the
// port that received it.

#include "audio/tonalink/platform.h"

namespace tonalink {

class CInstrument {
public:
    CInstrument() = default;
    ~CInstrument();  // releases the instrument and its downloaded form; the port is borrowed
    CInstrument(const CInstrument&) = delete;
    CInstrument& operator=(const CInstrument&) = delete;

    IDirectMusicInstrument* m_pInstrument = nullptr;
    IDirectMusicDownloadedInstrument* m_pDownloaded = nullptr;
    IDirectMusicPort8* m_pPort = nullptr;  // copied from the performance, no reference
};

}  // namespace tonalink
