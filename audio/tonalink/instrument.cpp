/*
 * Gives back the platform references a CInstrument holds when it is destroyed.
 */
#include "audio/tonalink/instrument.h"

#include "audio/tonalink/guarded_call.h"

namespace tonalink {

CInstrument::~CInstrument() {
    detail::ReleaseSlot(m_pDownloaded);
    detail::ReleaseSlot(m_pInstrument);
}

}  // namespace tonalink
