#pragma once
// CCollection: the holder of one instrument collection (sound bank) loaded by CDLSLoader.

#include "audio/tonalink/platform.h"

namespace tonalink {

class CCollection {
public:
    CCollection() = default;
    ~CCollection();  // releases a collection still held
    CCollection(const CCollection&) = delete;
    CCollection& operator=(const CCollection&) = delete;

    IDirectMusicCollection* m_pCollection = nullptr;
};

}  // namespace tonalink
