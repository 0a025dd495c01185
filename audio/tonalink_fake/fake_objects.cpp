/*
 * Plays the part of the platform's music and 3D sound objects without producing sound. An
 * interface method records its call through Call, and the Outcome that comes back from the
 * FakePlatform decides whether it succeeds, fails or yields no object. On success, getters fill
 * their slots with fixed or stored values, and methods that produce an object build it with Make
 * and add the caller's reference with HandOut or Acquire. The objects find each other through
 * plain pointers, such as path to performance and state to segment. They all share one
 * FakePlatform, so its record holds the calls of different objects in the order they were made.
 */
#include "audio/tonalink_fake/fake_objects.h"

#include <cstring>
#include <new>
#include <type_traits>

namespace tonalink_fake {
namespace {

using namespace tonalink;

// Constructs first and registers second; the constructor already takes the object's name from the
// platform. The result carries no reference, so whoever gives it to a caller must add one through
// HandOut or Acquire. Without that, the caller's first call on it is reported as made while
// unheld, unless the object is marked as lent.
template <class T, class... Args>
T* Make(FakePlatform& platform, Args... args) {
    auto* object = new T(platform, args...);
    platform.Register(object);
    return object;
}

// Lower-case digits without padding, so 144 becomes "0x90". The longest result, "0x" and eight
// digits, fits the buffer with room to spare.
std::string Hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
    return text;
}

// Undoes detail::Widen by keeping the low byte of each character; a character above 0xff would
// lose its upper part. A null pointer gives an empty string, so in the log it looks the same as an
// empty name.
std::string Narrow(const WCHAR* text) {
    std::string narrow;
    for (; text != nullptr && *text != u'\0'; ++text) narrow += static_cast<char>(*text);
    return narrow;
}

class FakeGraph final : public FakeObject<IDirectMusicGraph> {
public:
    explicit FakeGraph(FakePlatform& p) : FakeObject(p, "Graph") {}
    HRESULT StampPMsg(DMUS_PMSG* message) override { return Call("StampPMsg", static_cast<const void*>(message)).hr; }

protected:
    // The base class answers IID_IUnknown itself and asks Cast about the other identifiers. The
    // static_cast has to come before the conversion to void*: the object also has ObjectState as a
    // base, and the caller will treat the void* as exactly the interface it asked for. The Cast
    // overrides below follow the same pattern.
    void* Cast(REFIID iid) override {
        return iid == IID_IDirectMusicGraph ? static_cast<IDirectMusicGraph*>(this) : nullptr;
    }
};

// What the 3D buffer and the 3D listener share: their parameters as one block, of which the
// position and the velocity are read and written alike.
template <class Interface, class Parameters>
class Fake3DObject : public FakeObject<Interface> {
public:
    using FakeObject<Interface>::FakeObject;
    // The base class depends on a template parameter here, so its members are found only through
    // this->. The call is recorded before Out writes to the slot, and a failed outcome leaves the
    // slot untouched.
    HRESULT GetAllParameters(Parameters* v) override {
        return this->Out(this->Call("GetAllParameters", OutArg{v}), v, m_all);
    }
    HRESULT GetPosition(D3DVECTOR* v) override {
        return this->Out(this->Call("GetPosition", OutArg{v}), v, m_all.vPosition);
    }
    HRESULT GetVelocity(D3DVECTOR* v) override {
        return this->Out(this->Call("GetVelocity", OutArg{v}), v, m_all.vVelocity);
    }
    // The one setter that changes m_all. The new block is visible to the getters at once, whatever
    // apply says, since apply is only recorded. The record shows the block as a handle, not its
    // contents. A failed outcome or a null pointer keeps the old block.
    HRESULT SetAllParameters(const Parameters* v, DWORD apply) override {
        const auto o = this->Call("SetAllParameters", static_cast<const void*>(v), apply);
        if (!o.Failed() && v != nullptr) m_all = *v;
        return o.hr;
    }
    // Only recorded: m_all stays as it is, so GetPosition still answers with the position from the
    // last block given to SetAllParameters. The other setters for single values, here and in the
    // buffer and the listener, behave the same way. A test checks them through the recorded call,
    // not by reading the value back.
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override {
        return this->Call("SetPosition", x, y, z, apply).hr;
    }
    HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override {
        return this->Call("SetVelocity", x, y, z, apply).hr;
    }

protected:
    Parameters m_all;
};

// Adds the cone, distance and mode calls to the shared part. Its getters read fields of the same
// m_all, so one SetAllParameters prepares the answers of them all.
class FakeBuffer final : public Fake3DObject<IDirectSound3DBuffer, DS3DBUFFER> {
public:
    explicit FakeBuffer(FakePlatform& p) : Fake3DObject(p, "Buffer") {}
    HRESULT GetConeAngles(DWORD* inside, DWORD* outside) override {
        return Out(Call("GetConeAngles", OutArg{inside}, OutArg{outside}), inside, m_all.dwInsideConeAngle, outside,
                   m_all.dwOutsideConeAngle);
    }
    HRESULT GetConeOrientation(D3DVECTOR* v) override {
        return Out(Call("GetConeOrientation", OutArg{v}), v, m_all.vConeOrientation);
    }
    HRESULT GetConeOutsideVolume(LONG* v) override {
        return Out(Call("GetConeOutsideVolume", OutArg{v}), v, m_all.lConeOutsideVolume);
    }
    HRESULT GetMaxDistance(D3DVALUE* v) override {
        return Out(Call("GetMaxDistance", OutArg{v}), v, m_all.flMaxDistance);
    }
    HRESULT GetMinDistance(D3DVALUE* v) override {
        return Out(Call("GetMinDistance", OutArg{v}), v, m_all.flMinDistance);
    }
    HRESULT GetMode(DWORD* v) override { return Out(Call("GetMode", OutArg{v}), v, m_all.dwMode); }
    HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) override {
        return Call("SetConeAngles", inside, outside, apply).hr;
    }
    HRESULT SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override {
        return Call("SetConeOrientation", x, y, z, apply).hr;
    }
    HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) override {
        return Call("SetConeOutsideVolume", volume, apply).hr;
    }
    HRESULT SetMaxDistance(D3DVALUE d, DWORD apply) override { return Call("SetMaxDistance", d, apply).hr; }
    HRESULT SetMinDistance(D3DVALUE d, DWORD apply) override { return Call("SetMinDistance", d, apply).hr; }
    HRESULT SetMode(DWORD mode, DWORD apply) override { return Call("SetMode", mode, apply).hr; }

protected:
    void* Cast(REFIID iid) override {
        return iid == IID_IDirectSound3DBuffer ? static_cast<IDirectSound3DBuffer*>(this) : nullptr;
    }
};

class FakeListener final : public Fake3DObject<IDirectSound3DListener, DS3DLISTENER> {
public:
    explicit FakeListener(FakePlatform& p) : Fake3DObject(p, "Listener") {}
    // Nothing is held back for this call to apply: the setters keep no pending values, so only its
    // place in the record matters.
    HRESULT CommitDeferredSettings() override { return Call("CommitDeferredSettings").hr; }
    HRESULT GetDistanceFactor(D3DVALUE* v) override {
        return Out(Call("GetDistanceFactor", OutArg{v}), v, m_all.flDistanceFactor);
    }
    HRESULT GetDopplerFactor(D3DVALUE* v) override {
        return Out(Call("GetDopplerFactor", OutArg{v}), v, m_all.flDopplerFactor);
    }
    HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) override {
        return Out(Call("GetOrientation", OutArg{front}, OutArg{top}), front, m_all.vOrientFront, top,
                   m_all.vOrientTop);
    }
    HRESULT GetRolloffFactor(D3DVALUE* v) override {
        return Out(Call("GetRolloffFactor", OutArg{v}), v, m_all.flRolloffFactor);
    }
    HRESULT SetDistanceFactor(D3DVALUE f, DWORD apply) override { return Call("SetDistanceFactor", f, apply).hr; }
    HRESULT SetDopplerFactor(D3DVALUE f, DWORD apply) override { return Call("SetDopplerFactor", f, apply).hr; }
    HRESULT SetOrientation(D3DVALUE xf, D3DVALUE yf, D3DVALUE zf, D3DVALUE xt, D3DVALUE yt, D3DVALUE zt,
                           DWORD apply) override {
        return Call("SetOrientation", xf, yf, zf, xt, yt, zt, apply).hr;
    }
    HRESULT SetRolloffFactor(D3DVALUE f, DWORD apply) override { return Call("SetRolloffFactor", f, apply).hr; }

protected:
    void* Cast(REFIID iid) override {
        return iid == IID_IDirectSound3DListener ? static_cast<IDirectSound3DListener*>(this) : nullptr;
    }
};

// A performance gives out its port in two ways: PChannelInfo adds a reference for the caller,
// DownloadInstrument does not. UnloadInstrument must therefore work on a port that nobody holds,
// which is why the port is marked as lent when it is created.
class FakePort final : public FakeObject<IDirectMusicPort8> {
public:
    explicit FakePort(FakePlatform& p) : FakeObject(p, "Port") {}
    HRESULT UnloadInstrument(IDirectMusicDownloadedInstrument* instrument) override {
        return Call("UnloadInstrument", instrument).hr;
    }

protected:
    void* Cast(REFIID iid) override {
        return iid == IID_IDirectMusicPort8 ? static_cast<IDirectMusicPort8*>(this) : nullptr;
    }
};

class FakeCollection final : public FakeObject<IDirectMusicCollection> {
public:
    explicit FakeCollection(FakePlatform& p) : FakeObject(p, "Collection") {}

protected:
    void* Cast(REFIID iid) override {
        return iid == IID_IDirectMusicCollection ? static_cast<IDirectMusicCollection*>(this) : nullptr;
    }
};

class FakeInstrument final : public FakeObject<IDirectMusicInstrument> {
public:
    explicit FakeInstrument(FakePlatform& p) : FakeObject(p, "Instrument") {}

protected:
    void* Cast(REFIID iid) override {
        return iid == IID_IDirectMusicInstrument ? static_cast<IDirectMusicInstrument*>(this) : nullptr;
    }
};

class FakeDownloaded final : public FakeObject<IDirectMusicDownloadedInstrument> {
public:
    explicit FakeDownloaded(FakePlatform& p) : FakeObject(p, "Downloaded") {}

protected:
    void* Cast(REFIID iid) override {
        return iid == IID_IDirectMusicDownloadedInstrument ? static_cast<IDirectMusicDownloadedInstrument*>(this)
                                                           : nullptr;
    }
};

// Its setters are recorded without being stored, and its getters return constants. A length given
// to SetLength, for instance, does not come back from GetLength, which answers 768 * 4 = 3072 each
// time it succeeds.
class FakeSegment final : public FakeObject<IDirectMusicSegment8> {
public:
    explicit FakeSegment(FakePlatform& p) : FakeObject(p, "Segment") {}
    HRESULT SetRepeats(DWORD repeats) override { return Call("SetRepeats", Hex(repeats)).hr; }
    HRESULT SetParam(REFGUID type, DWORD group, DWORD index, MUSIC_TIME time, void* data) override {
        const ArgText text(m_platform);
        // The meaning of data depends on type. For GUID_ConnectToDLSCollection it must be a
        // collection pointer that was converted straight to void*; it is cast back to that
        // interface and then to IUnknown, so the record can show the object's name. For other
        // types the pointer is treated as an opaque handle and never followed.
        const std::string dataText =
            type == GUID_ConnectToDLSCollection
                ? text(static_cast<const IUnknown*>(static_cast<IDirectMusicCollection*>(data)))
                : text(static_cast<const void*>(data));
        return Call("SetParam", type, Hex(group), Hex(index), time, dataText).hr;
    }
    HRESULT Clone(MUSIC_TIME start, MUSIC_TIME end, IDirectMusicSegment** copy) override {
        const auto o = Call("Clone", start, end, OutArg{copy});
        // The copy is a new segment with a name of its own and one reference for the caller; start
        // and end do not shape it. The lambda runs only if the call succeeds and is to yield an
        // object, so a failed Clone uses up no name.
        return Deliver(o, copy, [&] { return Make<FakeSegment>(m_platform)->HandOut(); });
    }
    HRESULT SetStartPoint(MUSIC_TIME start) override { return Call("SetStartPoint", start).hr; }
    HRESULT SetDefaultResolution(DWORD flags) override { return Call("SetDefaultResolution", flags).hr; }
    HRESULT GetDefaultResolution(DWORD* flags) override {
        return Out(Call("GetDefaultResolution", OutArg{flags}), flags, 0u);
    }
    HRESULT SetLength(MUSIC_TIME length) override { return Call("SetLength", length).hr; }
    HRESULT GetLength(MUSIC_TIME* length) override { return Out(Call("GetLength", OutArg{length}), length, 768 * 4); }
    HRESULT GetLoopPoints(MUSIC_TIME* start, MUSIC_TIME* end) override {
        return Out(Call("GetLoopPoints", OutArg{start}, OutArg{end}), start, 0, end, 0);
    }
    HRESULT SetLoopPoints(MUSIC_TIME start, MUSIC_TIME end) override { return Call("SetLoopPoints", start, end).hr; }
    HRESULT SetPChannelsUsed(DWORD count, DWORD* channels) override {
        return Call("SetPChannelsUsed", count, static_cast<const void*>(channels)).hr;
    }
    HRESULT Download(IUnknown* target) override { return Call("Download", target).hr; }
    HRESULT Unload(IUnknown* target) override { return Call("Unload", target).hr; }

protected:
    // Both the newer and the older segment interface are offered, because Clone and GetSegment
    // give out the older type and a caller may query it for the newer one. Both answers point into
    // the same object and share its count.
    void* Cast(REFIID iid) override {
        if (iid == IID_IDirectMusicSegment8) return static_cast<IDirectMusicSegment8*>(this);
        if (iid == IID_IDirectMusicSegment) return static_cast<IDirectMusicSegment*>(this);
        return nullptr;
    }
};

// The playing state that PlaySegmentEx returns. It remembers which segment was played so that
// GetSegment can give back that very object; its times, seek position and repeats stay 0.
class FakeState final : public FakeObject<IDirectMusicSegmentState8> {
public:
    FakeState(FakePlatform& p, FakeSegment* segment) : FakeObject(p, "State"), m_segment(segment) {}
    explicit FakeState(FakePlatform& p) : FakeState(p, nullptr) {}
    HRESULT GetRepeats(DWORD* v) override { return Out(Call("GetRepeats", OutArg{v}), v, 0u); }
    HRESULT GetSeek(MUSIC_TIME* v) override { return Out(Call("GetSeek", OutArg{v}), v, 0); }
    HRESULT GetSegment(IDirectMusicSegment** segment) override {
        const auto o = Call("GetSegment", OutArg{segment});
        // With no segment remembered, the call still returns its success code but leaves null in
        // the slot. Otherwise HandOut adds a reference, which the caller must release.
        return Deliver(o, segment,
                       [&]() -> IDirectMusicSegment* { return m_segment != nullptr ? m_segment->HandOut() : nullptr; });
    }
    HRESULT GetStartPoint(MUSIC_TIME* v) override { return Out(Call("GetStartPoint", OutArg{v}), v, 0); }
    HRESULT GetStartTime(MUSIC_TIME* v) override { return Out(Call("GetStartTime", OutArg{v}), v, 0); }

protected:
    void* Cast(REFIID iid) override {
        if (iid == IID_IDirectMusicSegmentState8) return static_cast<IDirectMusicSegmentState8*>(this);
        if (iid == IID_IDirectMusicSegmentState) return static_cast<IDirectMusicSegmentState*>(this);
        return nullptr;
    }

private:
    // Not counted as a reference, and null when the played source was no FakeSegment. The segment
    // must stay allocated as long as GetSegment may be called.
    FakeSegment* m_segment;
};

// Declared early because the two classes need each other: a path keeps a pointer to its
// performance, and a performance creates paths.
class FakePerformance;

class FakePath final : public FakeObject<IDirectMusicAudioPath8> {
public:
    FakePath(FakePlatform& p, FakePerformance* performance) : FakeObject(p, "Path"), m_performance(performance) {}
    HRESULT SetVolume(long volume, DWORD duration) override { return Call("SetVolume", volume, duration).hr; }
    HRESULT GetObjectInPath(DWORD pchannel, DWORD stage, DWORD buffer, REFGUID object, DWORD index, REFIID iid,
                            void** out) override;
    HRESULT Activate(BOOL activate) override { return Call("Activate", activate).hr; }
    HRESULT ConvertPChannel(DWORD pchannel, DWORD* converted) override {
        const auto o = Call("ConvertPChannel", pchannel, OutArg{converted});
        // Channel 3 becomes 1003, so a recorded call that uses a converted channel can be told
        // from one that uses the original number. On failure the caller's variable keeps its
        // value.
        if (!o.Failed() && converted != nullptr) *converted = pchannel + 1000;  // a visible mapping
        return o.hr;
    }

protected:
    void* Cast(REFIID iid) override {
        return iid == IID_IDirectMusicAudioPath8 ? static_cast<IDirectMusicAudioPath8*>(this) : nullptr;
    }

private:
    // Used to reach the listener, which belongs to the performance, while the buffer and the graph
    // below belong to this one path. They are created at the first request and reused, so repeated
    // requests return the same object even when they name another channel or buffer.
    FakePerformance* m_performance;
    FakeBuffer* m_buffer = nullptr;
    FakeGraph* m_graph = nullptr;
};

class FakePerformance final : public FakeObject<IDirectMusicPerformance8> {
public:
    explicit FakePerformance(FakePlatform& p) : FakeObject(p, "Performance") {}

    // The listener of the performance's output, shared by all of its paths.
    FakeListener* Listener() {
        if (m_listener == nullptr) m_listener = Make<FakeListener>(m_platform);
        return m_listener;
    }

    HRESULT InitAudio(IDirectMusic8** music, IDirectSound** directSound, HWND window, DWORD type, DWORD channels,
                      DWORD flags, DMUS_AUDIOPARAMS* params) override {
        const ArgText text(m_platform);
        // The slot is read as well as passed, so a non-null music must point to an initialized
        // pointer. The text shows "&" and the object found in it, which tells whether the caller
        // supplied its own music object. Nothing is written back to either slot.
        const std::string musicText = music == nullptr ? "null" : "&" + text(static_cast<const IUnknown*>(*music));
        return Call("InitAudio", musicText, static_cast<const void*>(directSound), static_cast<const void*>(window),
                    type, channels, flags, static_cast<const void*>(params))
            .hr;
    }
    HRESULT PlaySegmentEx(IUnknown* source, WCHAR* name, IUnknown* transition, DWORD flags, LONGLONG start,
                          IDirectMusicSegmentState** state, IUnknown* from, IUnknown* path) override {
        const auto o = Call("PlaySegmentEx", source, static_cast<const void*>(name), transition, flags, start,
                            OutArg{state}, from, path);
        // A caller may play a segment without asking for its state. Deliver would answer a null
        // slot with E_POINTER, so this case returns first; any success code then becomes S_OK.
        if (state == nullptr) return o.Failed() ? o.hr : S_OK;
        return Deliver(o, state, [&]() -> IDirectMusicSegmentState* {
            // The dynamic_cast gives null for a null source or for an object that is not a
            // FakeSegment. The state is created all the same, and its GetSegment then yields null.
            return Make<FakeState>(m_platform, dynamic_cast<FakeSegment*>(source))->HandOut();
        });
    }
    HRESULT StopEx(IUnknown* object, LONGLONG time, DWORD flags) override {
        return Call("StopEx", object, time, flags).hr;
    }
    HRESULT Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* state, MUSIC_TIME time, DWORD flags) override {
        return Call("Stop", segment, state, time, flags).hr;
    }
    HRESULT SetGlobalParam(REFGUID type, void* data, DWORD size) override {
        std::string value = "null";
        // Only four-byte values are decoded: the master tempo as a float, so 1.5 is recorded as
        // "1.5", and the rest as a signed number. Other sizes are recorded as "null" next to their
        // real size. memcpy is used because data carries no promise about type or alignment.
        if (data != nullptr && size == 4) {
            if (type == GUID_PerfMasterTempo) {
                float tempo;
                std::memcpy(&tempo, data, 4);
                value = ArgText(m_platform)(tempo);
            } else {
                LONG number;
                std::memcpy(&number, data, 4);
                value = std::to_string(number);
            }
        }
        return Call("SetGlobalParam", type, value, size).hr;
    }
    HRESULT GetGlobalParam(REFGUID type, void* data, DWORD size) override {
        const auto o = Call("GetGlobalParam", type, OutArg{data}, size);
        // The caller's block must really hold size bytes, as all of them are cleared. The answer
        // is zero for each type, whatever SetGlobalParam was given.
        if (!o.Failed() && data != nullptr) std::memset(data, 0, size);
        return o.hr;
    }
    HRESULT CloseDown() override { return Call("CloseDown").hr; }
    HRESULT CreateStandardAudioPath(DWORD type, DWORD channels, BOOL activate, IDirectMusicAudioPath8** path) override {
        const auto o = Call("CreateStandardAudioPath", type, channels, activate, OutArg{path});
        // Each successful call makes a new path, and passing this lets it find the listener shared
        // with the other paths. GetDefaultAudioPath does the same: it neither repeats an earlier
        // path nor returns the one given to SetDefaultAudioPath.
        return Deliver(o, path, [&] { return Make<FakePath>(m_platform, this)->HandOut(); });
    }
    HRESULT GetDefaultAudioPath(IDirectMusicAudioPath8** path) override {
        const auto o = Call("GetDefaultAudioPath", OutArg{path});
        return Deliver(o, path, [&] { return Make<FakePath>(m_platform, this)->HandOut(); });
    }
    HRESULT SetDefaultAudioPath(IDirectMusicAudioPath8* path) override { return Call("SetDefaultAudioPath", path).hr; }
    HRESULT AllocPMsg(ULONG size, DMUS_PMSG** message) override {
        const auto o = Call("AllocPMsg", size, OutArg{message});
        return Deliver(o, message, [&] {
            // A request smaller than DMUS_PMSG is rounded up so that writing dwSize below stays
            // inside the block; dwSize still holds the size that was asked for. The message counts
            // as outstanding from TrackMessage until FreePMsg or SendPMsg succeeds with it.
            auto* bytes = static_cast<DMUS_PMSG*>(::operator new(size < sizeof(DMUS_PMSG) ? sizeof(DMUS_PMSG) : size));
            std::memset(static_cast<void*>(bytes), 0, size);
            bytes->dwSize = size;
            m_platform.TrackMessage(bytes, true);
            return bytes;
        });
    }
    HRESULT FreePMsg(DMUS_PMSG* message) override {
        const auto o = Call("FreePMsg", "msg");
        // A failed outcome leaves the message with the caller, still tracked and still to be
        // freed.
        if (!o.Failed() && message != nullptr) Discard(message);
        return o.hr;
    }
    HRESULT SendPMsg(DMUS_PMSG* message) override {
        std::string text = "null";
        if (message != nullptr) {
            // The message must really be a DMUS_MIDI_PMSG, since its MIDI fields are read without
            // a check. Status 0x90 with bytes 60 and 100 on channel 2 gives "midi 0x90 60 100
            // pchannel 2". The text has to be built now, because Discard frees the message after a
            // successful send.
            const auto* midi = static_cast<const DMUS_MIDI_PMSG*>(message);
            text = "midi " + Hex(midi->bStatus) + " " + std::to_string(midi->bByte1) + " " +
                   std::to_string(midi->bByte2) + " pchannel " + std::to_string(midi->dwPChannel);
        }
        const auto o = Call("SendPMsg", text);
        if (!o.Failed() && message != nullptr) Discard(message);  // the performance took it
        return o.hr;
    }
    HRESULT PChannelInfo(DWORD pchannel, IDirectMusicPort8** port, DWORD* group, DWORD* mchannel) override {
        const auto o = Call("PChannelInfo", pchannel, OutArg{port}, OutArg{group}, OutArg{mchannel});
        if (o.Failed()) return o.hr;
        // This port comes with a reference that the caller must release. Each of the three slots
        // may be null on its own, which is why Deliver is not used here. An outcome without an
        // object clears only the port; the group and the channel are filled as usual.
        if (port != nullptr) *port = o.noObject ? nullptr : Port()->HandOut();
        if (group != nullptr) *group = 1;
        // Sixteen channels to a group, so channel 18 gives 2; the group itself stays 1 for any
        // channel.
        if (mchannel != nullptr) *mchannel = pchannel % 16;
        return o.hr;
    }
    HRESULT DownloadInstrument(IDirectMusicInstrument* instrument, DWORD pchannel,
                               IDirectMusicDownloadedInstrument** downloaded, DMUS_NOTERANGE* ranges, DWORD count,
                               IDirectMusicPort8** port, DWORD* group, DWORD* mchannel) override {
        // Shows only the first range, for example "0-127"; count is recorded separately and says
        // how many the caller passed.
        const std::string range = ranges == nullptr
                                      ? std::string("null")
                                      : std::to_string(ranges->dwLowNote) + "-" + std::to_string(ranges->dwHighNote);
        const auto o = Call("DownloadInstrument", instrument, pchannel, OutArg{downloaded}, range, count, OutArg{port},
                            OutArg{group}, OutArg{mchannel});
        const HRESULT hr = Deliver(o, downloaded, [&] { return Make<FakeDownloaded>(m_platform)->HandOut(); });
        // Also covers a null downloaded slot, for which Deliver returns E_POINTER; the remaining
        // slots are then left untouched.
        if (FAILED(hr)) return hr;
        // The port is lent: no reference comes with it.
        if (port != nullptr) *port = o.noObject ? nullptr : Port();
        if (group != nullptr) *group = 1;
        if (mchannel != nullptr) *mchannel = pchannel % 16;
        return hr;
    }
    HRESULT IsPlaying(IDirectMusicSegment* segment, IDirectMusicSegmentState* state) override {
        return Call("IsPlaying", segment, state).hr;
    }
    HRESULT AdjustTime(REFERENCE_TIME amount) override { return Call("AdjustTime", amount).hr; }
    HRESULT GetLatencyTime(REFERENCE_TIME* time) override { return Out(Call("GetLatencyTime", OutArg{time}), time, 0); }
    HRESULT SetPrepareTime(DWORD ms) override { return Call("SetPrepareTime", ms).hr; }
    HRESULT GetPrepareTime(DWORD* ms) override { return Out(Call("GetPrepareTime", OutArg{ms}), ms, 1000u); }
    HRESULT GetQueueTime(REFERENCE_TIME* time) override { return Out(Call("GetQueueTime", OutArg{time}), time, 0); }
    HRESULT GetResolvedTime(REFERENCE_TIME time, REFERENCE_TIME* resolved, DWORD flags) override {
        // Time stands still in this performance: the clock and the conversions answer 0, while a
        // resolved time is simply the time passed in, whatever the flags.
        return Out(Call("GetResolvedTime", time, OutArg{resolved}, flags), resolved, time);
    }
    HRESULT GetTime(REFERENCE_TIME* reference, MUSIC_TIME* music) override {
        const auto o = Call("GetTime", OutArg{reference}, OutArg{music});
        if (!o.Failed()) {
            // Each slot is filled on its own, since a caller may want just one of the two clocks.
            // The two-value form of Out would fill neither if one were null.
            if (reference != nullptr) *reference = 0;
            if (music != nullptr) *music = 0;
        }
        return o.hr;
    }
    HRESULT MusicToReferenceTime(MUSIC_TIME music, REFERENCE_TIME* reference) override {
        return Out(Call("MusicToReferenceTime", music, OutArg{reference}), reference, 0);
    }
    HRESULT ReferenceToMusicTime(REFERENCE_TIME reference, MUSIC_TIME* music) override {
        return Out(Call("ReferenceToMusicTime", reference, OutArg{music}), music, 0);
    }
    HRESULT RhythmToTime(WORD measure, BYTE beat, BYTE grid, short offset, DMUS_TIMESIGNATURE* signature,
                         MUSIC_TIME* time) override {
        return Out(Call("RhythmToTime", measure, beat, grid, offset, static_cast<const void*>(signature), OutArg{time}),
                   time, 0);
    }
    HRESULT TimeToRhythm(MUSIC_TIME time, DMUS_TIMESIGNATURE* signature, WORD* measure, BYTE* beat, BYTE* grid,
                         short* offset) override {
        const auto o = Call("TimeToRhythm", time, static_cast<const void*>(signature), OutArg{measure}, OutArg{beat},
                            OutArg{grid}, OutArg{offset});
        // All four slots are needed, otherwise none is written. The time signature is an output of
        // the real call, but here it is only recorded.
        if (!o.Failed() && measure && beat && grid && offset) *measure = *beat = *grid = 0, *offset = 0;
        return o.hr;
    }
    HRESULT Invalidate(MUSIC_TIME time, DWORD flags) override { return Call("Invalidate", time, flags).hr; }
    HRESULT GetBumperLength(DWORD* ms) override { return Out(Call("GetBumperLength", OutArg{ms}), ms, 50u); }
    HRESULT SetBumperLength(DWORD ms) override { return Call("SetBumperLength", ms).hr; }

protected:
    void* Cast(REFIID iid) override {
        return iid == IID_IDirectMusicPerformance8 ? static_cast<IDirectMusicPerformance8*>(this) : nullptr;
    }

private:
    FakePort* Port() {
        if (m_port == nullptr) {
            m_port = Make<FakePort>(m_platform);
            // Without this mark, a call on the port that DownloadInstrument gave out would be
            // reported as made while unheld, because no reference came with it.
            m_port->SetLent();
        }
        return m_port;
    }
    void Discard(DMUS_PMSG* message) {
        // Untracked before the memory is released, so the platform's list does not hold an address
        // that has already been given back.
        m_platform.TrackMessage(message, false);
        ::operator delete(message);
    }
    FakeListener* m_listener = nullptr;
    FakePort* m_port = nullptr;
};

// Defined here because it needs the full FakePerformance. The call is recorded before out is
// checked, and the slot is cleared before any later return, so a failure never leaves an old
// pointer behind. The stage and the interface must match as a pair: asking the buffer stage for a
// listener gives E_NOINTERFACE. The channel, buffer, object and index do not affect the choice.
HRESULT FakePath::GetObjectInPath(DWORD pchannel, DWORD stage, DWORD buffer, REFGUID object, DWORD index, REFIID iid,
                                  void** out) {
    const auto o = Call("GetObjectInPath", Hex(pchannel), Hex(stage), buffer, object, index, iid, OutArg{out});
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (o.Failed()) return o.hr;
    if (o.noObject) return o.hr;
    if (stage == DMUS_PATH_BUFFER && iid == IID_IDirectSound3DBuffer) {
        if (m_buffer == nullptr) m_buffer = Make<FakeBuffer>(m_platform);
        *out = m_buffer->HandOut();
    } else if (stage == DMUS_PATH_PRIMARY_BUFFER && iid == IID_IDirectSound3DListener && m_performance != nullptr) {
        *out = m_performance->Listener()->HandOut();
    } else if (stage == DMUS_PATH_AUDIOPATH_GRAPH && iid == IID_IDirectMusicGraph) {
        if (m_graph == nullptr) m_graph = Make<FakeGraph>(m_platform);
        *out = m_graph->HandOut();
    } else {
        return E_NOINTERFACE;
    }
    return o.hr;
}

class FakeDirectMusic final : public FakeObject<IDirectMusic8> {
public:
    explicit FakeDirectMusic(FakePlatform& p) : FakeObject(p, "Music") {}
    HRESULT SetDirectSound(IDirectSound* directSound, HWND window) override {
        return Call("SetDirectSound", directSound, static_cast<const void*>(window)).hr;
    }

protected:
    void* Cast(REFIID iid) override { return iid == IID_IDirectMusic8 ? static_cast<IDirectMusic8*>(this) : nullptr; }
};

// Loads nothing: no file is opened and no memory image is parsed. The requested interface alone
// decides what comes back, and since nothing is cached, loading the same name twice gives two
// objects. The cache and search directory calls are just recorded.
class FakeLoader final : public FakeObject<IDirectMusicLoader8> {
public:
    explicit FakeLoader(FakePlatform& p) : FakeObject(p, "Loader") {}

    HRESULT GetObject(DMUS_OBJECTDESC* description, REFIID iid, void** out) override {
        std::string what = "null";
        if (description != nullptr) {
            const ArgText text(m_platform);
            what = text(description->guidClass) + ", valid " + Hex(description->dwValidData) + ", size " +
                   std::to_string(description->dwSize);
            // Optional fields are read only when their bit is set in dwValidData, as the caller
            // need not have filled the others. The class, by contrast, is shown in any case.
            if (description->dwValidData & DMUS_OBJ_OBJECT) what += ", object " + text(description->guidObject);
            if (description->dwValidData & DMUS_OBJ_FILENAME) what += ", file " + Narrow(description->wszFileName);
            if (description->dwValidData & DMUS_OBJ_MEMORY) {
                what += ", memory " + m_platform.NameOfData(description->pbMemData) + " " +
                        std::to_string(description->llMemLength) + " bytes";
            }
        }
        const auto o = Call("GetObject", what, iid, OutArg{out});
        return Create(o, iid, out);
    }
    HRESULT ClearCache(REFGUID objectClass) override { return Call("ClearCache", objectClass).hr; }
    HRESULT CollectGarbage() override { return Call("CollectGarbage").hr; }
    HRESULT ReleaseObjectByUnknown(IUnknown* object) override { return Call("ReleaseObjectByUnknown", object).hr; }
    HRESULT LoadObjectFromFile(REFCLSID objectClass, REFIID iid, const WCHAR* fileName, void** out) override {
        const auto o = Call("LoadObjectFromFile", objectClass, iid, Narrow(fileName), OutArg{out});
        return Create(o, iid, out);
    }
    HRESULT SetSearchDirectory(REFGUID objectClass, const WCHAR* directory, BOOL clear) override {
        return Call("SetSearchDirectory", objectClass, Narrow(directory), clear).hr;
    }

protected:
    void* Cast(REFIID iid) override {
        return iid == IID_IDirectMusicLoader8 ? static_cast<IDirectMusicLoader8*>(this) : nullptr;
    }

private:
    // Shared by GetObject and LoadObjectFromFile. An outcome without an object returns its success
    // code with a null slot, and an unsupported interface creates nothing.
    HRESULT Create(const FakePlatform::Outcome& o, REFIID iid, void** out) {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (o.Failed() || o.noObject) return o.hr;
        // Held through the common base so that Acquire can both choose the pointer matching iid
        // and add the caller's reference.
        ObjectState* object = nullptr;
        if (iid == IID_IDirectMusicSegment8 || iid == IID_IDirectMusicSegment) object = Make<FakeSegment>(m_platform);
        if (iid == IID_IDirectMusicCollection) object = Make<FakeCollection>(m_platform);
        if (object == nullptr) return E_NOINTERFACE;
        *out = object->Acquire(iid);
        return o.hr;
    }
};

}  // namespace

// The concrete classes are private to this source, so the factories return their ObjectState base.
// A caller gets a usable interface from it through Acquire, which also adds the first reference.
ObjectState* NewDirectMusic(FakePlatform& platform) { return Make<FakeDirectMusic>(platform); }
ObjectState* NewLoader(FakePlatform& platform) { return Make<FakeLoader>(platform); }
ObjectState* NewPerformance(FakePlatform& platform) { return Make<FakePerformance>(platform); }
ObjectState* NewInstrument(FakePlatform& platform) { return Make<FakeInstrument>(platform); }
ObjectState* NewCollection(FakePlatform& platform) { return Make<FakeCollection>(platform); }

}  // namespace tonalink_fake
