#include "audio/tonalink/direct_music.h"

#include "audio/tonalink/exception.h"
#include "audio/tonalink/guarded_call.h"

namespace tonalink {
namespace {
constexpr const char* kInitialize = "CDirectMusic::Initialize()";
constexpr int kLineCreate = 139;
constexpr int kLineSetDirectSound = 142;
}  // namespace

CDirectMusic::CDirectMusic() {
    // The thread's apartment; S_FALSE (already initialised) is as good as S_OK here.
    (void)CoInitialize(nullptr);
}

CDirectMusic::~CDirectMusic() {
    detail::ReleaseSlot(m_pMusic);
    CoUninitialize();
}

HRESULT CDirectMusic::Initialize(HWND window, IDirectSound* directSound) {
    HRESULT hr = CoCreateInstance(CLSID_DirectMusic, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                  IID_IDirectMusic8, detail::OutSlot(m_pMusic));
    ThrowIfFailed(kInitialize, kLineCreate, hr);
    // A success that hands back no object is refused rather than called through.
    ThrowIfAny(kInitialize, kLineCreate, m_pMusic == nullptr);
    hr = m_pMusic->SetDirectSound(directSound, window);
    ThrowIfFailed(kInitialize, kLineSetDirectSound, hr);
    return S_OK;
}

}  // namespace tonalink
