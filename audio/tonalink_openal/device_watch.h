#pragma once
// The mixer's output device through its loss and return. A device lost while running
// (unplugged, or its sound server gone) is said once on standard error; the mixer thread then
// tries it again, opening it outside the mixer's lock, and switches to the new one once it
// opens. The first device's rate is kept by every later one: the synthesizer renders at it.
//
// A sound server is tried five times a second, and a try that gets no answer gives up after
// half a second and is followed at once: a server that has just restarted, or whose parts
// restart one after another, may leave a client that came too early unanswered for good, and
// the next try gets through.
// Every tenth try in a row that went unanswered waits as long as the first start-up did, for
// a server that is slow rather than stuck. The library's own output is tried once a second.
//
// Every call but Open and SampleRate is made under the mixer's lock, and those that change
// anything on the mixer thread only.

#include "audio/tonalink_openal/device.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace tonalink_openal {

class DeviceWatch {
public:
    using Clock = std::chrono::steady_clock;

    // Opens the system's default output device and makes its context current; nothing when
    // none opens. To be called on the thread that the library's own threads are named after.
    [[nodiscard]] static std::unique_ptr<DeviceWatch> Open();

    [[nodiscard]] int SampleRate() const { return m_sampleRate; }  // frames per second
    [[nodiscard]] double UpdateSeconds() const { return m_device->UpdateSeconds(); }
    void Rest(bool resting) { m_device->Rest(resting); }

    // The mixer has taken the device as lost: no source exists, the voices are records.
    [[nodiscard]] bool IsLost() const { return m_lost; }
    // The device itself says it is gone, whether or not the mixer has noticed yet.
    [[nodiscard]] bool DeviceSaysLost() const { return m_device->IsLost(); }
    // When the output went away: the music stands since then.
    [[nodiscard]] Clock::time_point LostAt() const { return m_lostAt; }

    // The mixer takes the device as lost, from now; said once, however long it stays away.
    void MarkLost();
    // The next try to open the device again comes a while after `from` (now, or when the last
    // try began: one that waited long for an answer is followed at once).
    void ScheduleReopen(Clock::time_point from);
    [[nodiscard]] bool ReopenDue(Clock::time_point now) const { return now >= m_nextReopen; }
    [[nodiscard]] Clock::time_point NextReopen() const { return m_nextReopen; }
    // Opens the lost device again, with the lock released meanwhile: opening may take a
    // while (a sound server's handshake), and callers are not kept waiting. Nothing when it
    // does not open.
    [[nodiscard]] std::unique_ptr<Device> OpenAgain(std::unique_lock<std::mutex>& lock);
    // Makes a device opened again the current one, no longer lost. Returns the lost device, for
    // the caller to close outside the lock; nothing when the fresh one could not be made current.
    [[nodiscard]] std::unique_ptr<Device> SwitchTo(std::unique_ptr<Device> fresh);

private:
    explicit DeviceWatch(std::unique_ptr<Device> device);

    std::unique_ptr<Device> m_device;  // changed by the mixer thread only, under the mixer's lock
    int m_sampleRate = 44100;          // the first device's
    std::string m_openerName;          // of the thread that opened the first device
    bool m_lost = false;
    int m_unansweredTries = 0;  // in a row, since the device was lost
    Clock::time_point m_nextReopen;
    Clock::time_point m_lostAt;
};

}  // namespace tonalink_openal
