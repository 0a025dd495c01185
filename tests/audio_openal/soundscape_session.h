#pragma once
// The program's soundscape on the real backend, capturing into the process's wave file.

#include "audio/soundscape.h"

#include <chrono>
#include <memory>

namespace audio_test {

class SoundscapeSession {
public:
    using Clock = std::chrono::steady_clock;

    // Configures the capture, installs the backend and initializes the soundscape.
    SoundscapeSession();
    ~SoundscapeSession();

    CSoundscape& Scape() { return *m_scape; }
    // Seconds since the soundscape began its initialization: an upper bound of where, in the
    // capture, this moment lies.
    [[nodiscard]] double Elapsed() const;
    static void Wait(double seconds);
    // Ends the soundscape and closes the device, which completes the capture file.
    void Finish();

private:
    Clock::time_point m_begin;
    std::unique_ptr<CSoundscape> m_scape;
};

}  // namespace audio_test
