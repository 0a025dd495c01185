#include "audio/tonalink_openal/device.h"

#include "audio/tonalink_openal/output_settings.h"
#include "audio/tonalink_openal/server_stream.h"

#include <AL/alext.h>
#include <AL/efx.h>

namespace tonalink_openal {

std::unique_ptr<Device> Device::Open(int sampleRate) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) return nullptr;
    // No effect sends: nothing is routed to effects, and each send costs every voice memory.
    // A device opened again keeps the first one's rate, which the synthesizer renders at.
    ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0, 0, 0};
    if (sampleRate > 0) {
        attributes[2] = ALC_FREQUENCY;
        attributes[3] = sampleRate;
    }
    ALCcontext* context = alcCreateContext(device, attributes);
    if (context == nullptr) {
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<Device>(new Device(device, context));
}

std::unique_ptr<Device> Device::OpenOnServer(int sampleRate, double answerWithin) {
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (openLoopback == nullptr || render == nullptr) return nullptr;
    auto server = ServerStream::Connect(sampleRate, answerWithin);
    if (!server) return nullptr;
    ALCdevice* device = openLoopback(nullptr);
    if (device == nullptr) return nullptr;
    // The server's own rate, unless an earlier device set one: the server then converts.
    ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                           ALC_STEREO_SOFT,
                           ALC_FORMAT_TYPE_SOFT,
                           ALC_FLOAT_SOFT,
                           ALC_FREQUENCY,
                           server->SampleRate(),
                           ALC_MAX_AUXILIARY_SENDS,
                           0,
                           0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (context == nullptr) {
        alcCloseDevice(device);
        return nullptr;
    }
    std::unique_ptr<Device> opened(new Device(device, context));
    opened->m_sampleRate = server->SampleRate();
    // Held by the device from here on, which ends the stream before it closes.
    opened->m_server = std::move(server);
    if (!opened->m_server->Start([device, render](float* frames, int count) { render(device, frames, count); })) {
        return nullptr;
    }
    return opened;
}

std::unique_ptr<Device> Device::OpenDefault() {
    QuietLibraryLog();
    std::unique_ptr<Device> device;
    if (!UserConfiguredLibraryOutput()) device = OpenOnServer(0, ServerStream::kAnswerWithin);
    if (!device) device = Open(0);
    if (!device || !device->MakeCurrent()) return nullptr;
    return device;
}

std::unique_ptr<Device> Device::Reopen(const Device& lost, int sampleRate, double answerWithin) {
    // The server's stream waits for the server: the library's output would try it too, and
    // say so on every try.
    return lost.m_server ? OpenOnServer(sampleRate, answerWithin) : Open(sampleRate);
}

Device::Device(ALCdevice* device, ALCcontext* context) : m_device(device), m_context(context) {
    m_canReportDisconnect = alcIsExtensionPresent(device, "ALC_EXT_disconnect") == ALC_TRUE;
    ALCint rate = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    if (rate > 0) m_sampleRate = rate;
}

bool Device::MakeCurrent() {
    if (alcMakeContextCurrent(m_context) == ALC_FALSE) return false;
    // Distances follow the sound's own minimum distance; each source sets its model values.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return true;
}

Device::~Device() {
    // The server's thread renders from the device until its stream is gone.
    m_server.reset();
    if (alcGetCurrentContext() == m_context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_context);
    alcCloseDevice(m_device);
}

void Device::Rest(bool resting) {
    if (m_server) m_server->SetCorked(resting);
}

double Device::UpdateSeconds() const {
    if (m_server) return m_server->UpdateSeconds();
    // The library's own output mixes one period at a time.
    ALCint refresh = 0;
    alcGetIntegerv(m_device, ALC_REFRESH, 1, &refresh);
    return refresh > 0 ? 1.0 / refresh : 0.05;
}

bool Device::IsLost() const {
    if (m_server) return m_server->IsLost();
    if (!m_canReportDisconnect) return false;
    ALCint connected = 1;
    alcGetIntegerv(m_device, ALC_CONNECTED, 1, &connected);
    return connected == 0;
}

}  // namespace tonalink_openal
