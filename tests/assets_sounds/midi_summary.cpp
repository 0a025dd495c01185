/*
 * Walks the bytes of a Standard MIDI File once, front to back, and counts what its tracks hold.
 * SummarizeMidi checks the header, then hands the body of each track chunk to ReadTrack, which
 * appends to the one shared summary, so the tracks come out in file order. The first malformation
 * ends the walk: Fail stores its text and no partial summary is returned.
 */
#include "tests/assets_sounds/midi_summary.h"

#include <cstring>

namespace assets_test {
namespace {

// Byte, Big and Skip check nothing, so a caller must first ask Ok for the whole amount it is about
// to take. VariableLength does its own checking.
class Cursor {
public:
    Cursor(std::span<const std::uint8_t> bytes, std::size_t at) : m_bytes(bytes), m_at(at) {}
    bool Ok(std::size_t n) const { return m_at + n <= m_bytes.size(); }
    std::uint8_t Byte() { return m_bytes[m_at++]; }
    std::uint32_t Big(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | Byte();
        return v;
    }
    // Seven bits a byte, high bits first, the top bit meaning that more follow: 0x83 0x60 gives 3
    // * 128 + 96 = 480. A fourth byte that still has its top bit set fails.
    bool VariableLength(std::uint32_t* out) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            if (!Ok(1)) return false;
            const std::uint8_t b = Byte();
            v = v << 7 | (b & 0x7F);
            if ((b & 0x80) == 0) {
                *out = v;
                return true;
            }
        }
        return false;
    }
    std::size_t At() const { return m_at; }
    void Skip(std::size_t n) { m_at += n; }
    void Back() { --m_at; }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at;
};

// The result is false even when error is null, so a reader can report and leave in one return.
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

bool ReadTrack(std::span<const std::uint8_t> body, bool first, MidiSummary& summary, std::string* error) {
    MidiTrackSummary track;
    std::map<std::pair<int, int>, int> sounding;  // (channel, key) -> count
    Cursor c(body, 0);
    std::uint32_t tick = 0;
    // Zero means no channel message yet; a stored status has its top bit set, so it cannot be
    // zero.
    std::uint8_t running = 0;
    bool ended = false;
    while (!ended) {
        std::uint32_t delta;
        if (!c.VariableLength(&delta)) return Fail(error, "bad delta time");
        tick += delta;
        if (!c.Ok(1)) return Fail(error, "track ends without End of Track");
        std::uint8_t status = c.Byte();
        if (status == 0xFF) {
            if (!c.Ok(1)) return Fail(error, "truncated meta event");
            const std::uint8_t type = c.Byte();
            std::uint32_t length;
            if (!c.VariableLength(&length) || !c.Ok(length)) return Fail(error, "truncated meta event");
            if (type == 0x51) {
                if (length != 3) return Fail(error, "tempo event of wrong length");
                if (!first) return Fail(error, "tempo event outside the first track");
                summary.tempos.emplace_back(tick, c.Big(3));
            } else {
                c.Skip(length);
            }
            // The delta before End of Track is already in tick, so a closing rest counts towards
            // endTick.
            if (type == 0x2F) ended = true;
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            std::uint32_t length;
            if (!c.VariableLength(&length) || !c.Ok(length)) return Fail(error, "truncated SysEx");
            c.Skip(length);
            continue;
        }
        if (status < 0x80) {  // running status: this byte is the first data byte
            if (running == 0) return Fail(error, "data byte without a status");
            status = running;
            c.Back();
        }
        running = status;
        const int kind = status & 0xF0, channel = status & 0x0F;
        const int dataBytes = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
        if (!c.Ok(static_cast<std::size_t>(dataBytes))) return Fail(error, "truncated channel message");
        const int d1 = c.Byte(), d2 = dataBytes == 2 ? c.Byte() : 0;
        if (d1 > 127 || d2 > 127) return Fail(error, "data byte above 127");
        track.channels.insert(channel);
        if (kind == 0xC0) track.programs[channel] = d1;
        // A note-on with velocity 0 is a note-off and falls to the branch below.
        if (kind == 0x90 && d2 > 0) {
            ++track.notes;
            if (sounding[{channel, d1}]++ > 0) ++track.overlappingNotes;
        } else if (kind == 0x80 || kind == 0x90) {
            // A note-off for a silent key is ignored, which keeps the counts from going negative
            // and hiding unfinished notes.
            int& count = sounding[{channel, d1}];
            if (count > 0) --count;
        }
    }
    if (c.At() != body.size()) return Fail(error, "bytes after End of Track");
    for (const auto& [key, count] : sounding) track.unfinishedNotes += count;
    track.endTick = tick;
    summary.tracks.push_back(track);
    return true;
}

}  // namespace

std::optional<MidiSummary> SummarizeMidi(std::span<const std::uint8_t> file, std::string* error) {
    MidiSummary summary;
    Cursor c(file, 0);
    if (!c.Ok(14) || std::memcmp(file.data(), "MThd", 4) != 0) {
        Fail(error, "no MThd header");
        return std::nullopt;
    }
    c.Skip(4);
    if (c.Big(4) != 6) {
        Fail(error, "header length is not 6");
        return std::nullopt;
    }
    summary.format = static_cast<int>(c.Big(2));
    summary.trackCount = static_cast<int>(c.Big(2));
    summary.division = static_cast<int>(c.Big(2));
    // The header's track count does not bound this loop, so a caller can compare it with the
    // chunks found.
    while (c.At() < file.size()) {
        if (!c.Ok(8) || std::memcmp(file.data() + c.At(), "MTrk", 4) != 0) {
            Fail(error, "expected an MTrk chunk");
            return std::nullopt;
        }
        c.Skip(4);
        const std::uint32_t length = c.Big(4);
        // subspan needs a length that fits, so this check must come first.
        if (!c.Ok(length)) {
            Fail(error, "track chunk runs past the end");
            return std::nullopt;
        }
        if (!ReadTrack(file.subspan(c.At(), length), summary.tracks.empty(), summary, error)) return std::nullopt;
        // ReadTrack moved only its own cursor, so the chunk is stepped over here.
        c.Skip(length);
    }
    return summary;
}

}  // namespace assets_test
