/*
 * Releases the held collection reference when its holder is destroyed.
 */
#include "audio/tonalink/collection.h"

#include "audio/tonalink/guarded_call.h"

namespace tonalink {

CCollection::~CCollection() { detail::ReleaseSlot(m_pCollection); }

}  // namespace tonalink
