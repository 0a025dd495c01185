#pragma once
// The OpenAL output device and its one context, opened once per DirectMusic object, and again
// when a device lost while running comes back.

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>

namespace tonalink_openal {

class Device {
public:
    // Opens the system's default output device and makes its context current.
    // Nothing when there is no usable device (no sound card, or no driver configured).
    [[nodiscard]] static std::unique_ptr<Device> OpenDefault();
    // Opens the default output device again at the given rate, with its context not yet
    // current: the caller makes it current once it is ready to switch.
    [[nodiscard]] static std::unique_ptr<Device> Reopen(int sampleRate);

    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Makes the context current and sets the state every context starts with.
    [[nodiscard]] bool MakeCurrent();

    // The device was unplugged or its server went away: later calls fail softly and the
    // viewer keeps running silently.
    [[nodiscard]] bool IsLost() const;

    [[nodiscard]] int SampleRate() const { return m_sampleRate; }  // frames per second
    [[nodiscard]] ALCdevice* Handle() const { return m_device; }

private:
    Device(ALCdevice* device, ALCcontext* context);
    [[nodiscard]] static std::unique_ptr<Device> Open(int sampleRate);

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    bool m_canReportDisconnect = false;
    int m_sampleRate = 44100;
};

}  // namespace tonalink_openal
