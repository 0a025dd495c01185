#pragma once
// The OpenAL output device and its one context, opened once per DirectMusic object.

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>

namespace tonalink_openal {

class Device {
public:
    // Opens the system's default output device and makes its context current.
    // Nothing when there is no usable device (no sound card, or no driver configured).
    [[nodiscard]] static std::unique_ptr<Device> OpenDefault();

    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The device was unplugged or its server went away: later calls fail softly and the
    // viewer keeps running silently.
    [[nodiscard]] bool IsLost() const;

    [[nodiscard]] int SampleRate() const { return m_sampleRate; }  // frames per second
    [[nodiscard]] ALCdevice* Handle() const { return m_device; }

private:
    Device(ALCdevice* device, ALCcontext* context);

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    bool m_canReportDisconnect = false;
    int m_sampleRate = 44100;
};

}  // namespace tonalink_openal
