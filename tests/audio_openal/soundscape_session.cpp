/*
 * Runs a CSoundscape on the OpenAL backend for one test: the capture is configured first, then the
 * backend installed, then the soundscape initialized, so that the sound goes to the capture file
 * from the start.
 */
#include "tests/audio_openal/soundscape_session.h"

#include "audio/tonalink_openal/install.h"
#include "tests/audio_openal/wave_capture.h"

#include <thread>

namespace audio_test {

SoundscapeSession::SoundscapeSession() {
    (void)WaveCapture::Path();
    tonalink_openal::InstallPlatform();
    m_begin = Clock::now();
    m_scape = std::make_unique<CSoundscape>();
    m_scape->Initialize(nullptr);
}

SoundscapeSession::~SoundscapeSession() { Finish(); }

double SoundscapeSession::Elapsed() const { return std::chrono::duration<double>(Clock::now() - m_begin).count(); }

void SoundscapeSession::Wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// A second call, such as the destructor's, does nothing.
void SoundscapeSession::Finish() { m_scape.reset(); }

}  // namespace audio_test
