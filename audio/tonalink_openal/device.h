#pragma once
// The OpenAL output device and its one context, opened once per DirectMusic object, and again
// when a device lost while running comes back.
//
// On a desktop with a sound server the device renders for the program's own stream on the
// server (see server_stream.h); where the user's OpenAL Soft configuration says how to reach
// the output, or there is no server, the library's own output is used.

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>

namespace tonalink_openal {

class ServerStream;

class Device {
public:
    // Opens the system's default output device and makes its context current.
    // Nothing when there is no usable device (no sound card, or no driver configured).
    [[nodiscard]] static std::unique_ptr<Device> OpenDefault();
    // Opens the output of the lost device again at the given rate, with its context not yet
    // current: the caller makes it current once it is ready to switch. A sound server is given
    // answerWithin seconds for each step. Quiet when it fails.
    [[nodiscard]] static std::unique_ptr<Device> Reopen(const Device& lost, int sampleRate, double answerWithin);

    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Makes the context current and sets the state every context starts with.
    [[nodiscard]] bool MakeCurrent();

    // The device was unplugged or its server went away: later calls fail softly and the
    // viewer keeps running silently.
    [[nodiscard]] bool IsLost() const;
    // While nothing plays the program's own stream on a sound server is corked; the library's
    // own output mixes on.
    void Rest(bool resting);
    // It plays as the program's own stream on a sound server.
    [[nodiscard]] bool PlaysOnServer() const { return m_server != nullptr; }

    [[nodiscard]] int SampleRate() const { return m_sampleRate; }  // frames per second
    // How long the output takes between two updates of its mix, at most: a source's new gain
    // is heard, ramped to, within one.
    [[nodiscard]] double UpdateSeconds() const;
    [[nodiscard]] ALCdevice* Handle() const { return m_device; }

private:
    Device(ALCdevice* device, ALCcontext* context);
    [[nodiscard]] static std::unique_ptr<Device> Open(int sampleRate);
    [[nodiscard]] static std::unique_ptr<Device> OpenOnServer(int sampleRate, double answerWithin);

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    std::unique_ptr<ServerStream> m_server;  // renders the device's mix, when it plays on the server
    bool m_canReportDisconnect = false;
    int m_sampleRate = 44100;
};

}  // namespace tonalink_openal
