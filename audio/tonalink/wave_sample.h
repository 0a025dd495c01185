#pragma once
// CWaveSample: the sample buffer of an instrument, as read from a RIFF WAVE file or resource.

#include <cstdint>
#include <vector>

#include "audio/tonalink/com_types.h"

namespace tonalink {

struct CWaveSample {
    WORD m_formatTag = 0;  // 1 = PCM
    WORD m_channels = 0;
    DWORD m_samplesPerSec = 0;  // hertz
    DWORD m_avgBytesPerSec = 0;
    WORD m_blockAlign = 0;  // bytes per frame
    WORD m_bitsPerSample = 0;
    std::vector<BYTE> m_data;  // the bytes of the data chunk
};

}  // namespace tonalink
