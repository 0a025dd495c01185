#include "audio/tonalink_openal/device_watch.h"

#include "audio/tonalink_openal/server_stream.h"
#include "audio/tonalink_openal/sound_data.h"
#include "platform/message_box.h"

#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace tonalink_openal {
namespace {

constexpr auto kReopenPeriod = std::chrono::seconds(1);
constexpr auto kServerReopenPeriod = std::chrono::milliseconds(200);
// How long a try on a sound server waits for each answer, and how often a patient one comes.
constexpr double kServerAnswerWithin = 0.5;  // seconds
constexpr int kPatientEvery = 10;

std::string CurrentThreadName() {
    char name[16] = "";  // the longest a thread's name can be, with its terminating zero
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

}  // namespace

std::unique_ptr<DeviceWatch> DeviceWatch::Open() {
    auto device = Device::OpenDefault();
    if (!device) return nullptr;
    return std::unique_ptr<DeviceWatch>(new DeviceWatch(std::move(device)));
}

DeviceWatch::DeviceWatch(std::unique_ptr<Device> device) : m_device(std::move(device)) {
    m_sampleRate = m_device->SampleRate();
    // The name of the thread that opened the first device, for the library's threads that the
    // mixer thread starts when it opens one again.
    m_openerName = CurrentThreadName();
}

void DeviceWatch::MarkLost() {
    m_lost = true;
    m_lostAt = Clock::now();
    // Once, however long it stays away: the program tries it again by itself.
    std::fprintf(stderr, "%s: the sound output is gone; the sound goes on when it is back.\n",
                 platform::ProgramShortName().c_str());
}

void DeviceWatch::ScheduleReopen(Clock::time_point from) {
    const Clock::duration period = m_device->PlaysOnServer() ? Clock::duration(kServerReopenPeriod) : kReopenPeriod;
    m_nextReopen = from + period;
}

std::unique_ptr<Device> DeviceWatch::OpenAgain(std::unique_lock<std::mutex>& lock) {
    // A thread takes its name from the thread that starts it: the threads the library starts
    // while it opens the device are not named as the mixer.
    const std::string own = CurrentThreadName();
    lock.unlock();
    pthread_setname_np(pthread_self(), m_openerName.c_str());
    const bool patient = (m_unansweredTries + 1) % kPatientEvery == 0;
    const double limit = patient ? ServerStream::kAnswerWithin : kServerAnswerWithin;
    const auto tried = Clock::now();
    auto fresh = Device::Reopen(*m_device, m_sampleRate, limit);
    // A server that is not there says so at once; only a try that waited out its limit counts.
    const bool unanswered = !fresh && Clock::now() - tried >= std::chrono::duration<double>(0.9 * limit);
    m_unansweredTries = fresh ? 0 : m_unansweredTries + (unanswered ? 1 : 0);
    pthread_setname_np(pthread_self(), own.c_str());
    lock.lock();
    return fresh;
}

std::unique_ptr<Device> DeviceWatch::SwitchTo(std::unique_ptr<Device> fresh) {
    std::unique_ptr<Device> lostDevice;
    {
        // No sound's buffers are deleted while the device changes under them; from here on,
        // the names of the lost device's buffers mean nothing.
        const auto held = SoundData::LockDevice();
        if (!fresh->MakeCurrent()) return nullptr;
        lostDevice = std::exchange(m_device, std::move(fresh));
        SoundData::NewDevice(held);
    }
    m_lost = false;
    std::fprintf(stderr, "%s: the sound output is back.\n", platform::ProgramShortName().c_str());
    return lostDevice;
}

}  // namespace tonalink_openal
