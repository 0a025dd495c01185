#include "audio/tonalink_openal/midi_file.h"

#include <algorithm>
#include <cstring>

namespace tonalink_openal {
namespace {

// A bounds-checked reader; every read past the end turns the cursor bad for good.
class Cursor {
public:
    // Holds a view, not a copy: the bytes must outlive the cursor.
    explicit Cursor(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    [[nodiscard]] bool Good() const { return m_good; }
    [[nodiscard]] bool AtEnd() const { return m_position >= m_bytes.size(); }
    // Cannot wrap below zero: every advance is checked first, so m_position never passes the size.
    [[nodiscard]] std::size_t Remaining() const { return m_bytes.size() - m_position; }

    std::uint8_t Byte() {
        if (!m_good || m_position >= m_bytes.size()) return Fail();
        return m_bytes[m_position++];
    }
    std::uint8_t Peek() {
        if (!m_good || m_position >= m_bytes.size()) return Fail();
        return m_bytes[m_position];
    }
    std::uint32_t BigEndian(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) value = (value << 8) | Byte();
        return value;
    }
    // A variable-length quantity: at most four bytes of seven bits.
    std::uint32_t VariableLength() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t b = Byte();
            value = (value << 7) | (b & 0x7Fu);
            if ((b & 0x80u) == 0) return value;
        }
        Fail();
        return 0;
    }
    void Skip(std::uint32_t count) {
        if (!m_good || count > Remaining()) {
            Fail();
            return;
        }
        m_position += count;
    }
    // Whether the next four bytes are printable ASCII, as every chunk's type must be.
    [[nodiscard]] bool AsciiTag() const {
        if (!m_good || Remaining() < 4) return false;
        return std::all_of(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_position),
                           m_bytes.begin() + static_cast<std::ptrdiff_t>(m_position + 4),
                           [](std::uint8_t b) { return b >= 0x20 && b <= 0x7E; });
    }
    bool Tag(const char* tag) {
        if (!m_good || Remaining() < 4 || std::memcmp(m_bytes.data() + m_position, tag, 4) != 0) return false;
        m_position += 4;
        return true;
    }
    Cursor Sub(std::uint32_t length) {
        if (!m_good || length > Remaining()) {
            Fail();
            return Cursor({});
        }
        Cursor sub(m_bytes.subspan(m_position, length));
        m_position += length;
        return sub;
    }
    std::uint8_t Fail() {
        m_good = false;
        return 0;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
    bool m_good = true;
};

int DataBytesOf(std::uint8_t status) {
    switch (status & 0xF0u) {
        case 0xC0:
        case 0xD0: return 1;
        default: return 2;
    }
}

// Per channel: whether a note sounds before any program change, and whether one came at all.
struct ChannelUse {
    bool noteBeforeProgram[16] = {};
    bool programSeen[16] = {};
};

// Keeps the order of first appearance.
void AddProgram(std::vector<ProgramUse>& programs, const ProgramUse& use) {
    const bool known = std::any_of(programs.begin(), programs.end(), [&](const ProgramUse& p) {
        return p.channel == use.channel && p.program == use.program && p.bank == use.bank;
    });
    if (!known) programs.push_back(use);
}

bool ReadTrack(Cursor track, std::vector<ProgramUse>& programs, ChannelUse& channels, std::uint32_t& lengthTicks) {
    std::uint8_t running = 0;
    std::uint64_t tick = 0;
    int banks[16] = {};
    bool ended = false;
    while (track.Good() && !track.AtEnd() && !ended) {
        tick += track.VariableLength();  // delta time
        std::uint8_t status = track.Peek();
        if (status & 0x80u) {
            track.Byte();
        } else if (running != 0) {
            status = running;
        } else {
            return false;  // data byte with no status to run on
        }
        if (status == 0xFF) {
            const std::uint8_t type = track.Byte();
            const std::uint32_t length = track.VariableLength();
            track.Skip(length);
            if (type == 0x2F) ended = true;
            running = 0;
        } else if (status == 0xF0 || status == 0xF7) {
            track.Skip(track.VariableLength());
            running = 0;
        } else if (status >= 0xF1) {
            return false;  // system common and real-time messages have no place in a file
        } else {
            running = status;
            const int channel = status & 0x0F;
            std::uint8_t data[2] = {};
            for (int i = 0; i < DataBytesOf(status); ++i) {
                data[i] = track.Byte();
                if (data[i] & 0x80u) return false;
            }
            if ((status & 0xF0u) == 0xB0 && data[0] == 0) banks[channel] = data[1];
            if ((status & 0xF0u) == 0xC0) {
                AddProgram(programs, ProgramUse{channel, data[0], banks[channel]});
                channels.programSeen[channel] = true;
            }
            if ((status & 0xF0u) == 0x90 && data[1] != 0 && !channels.programSeen[channel]) {
                channels.noteBeforeProgram[channel] = true;
            }
        }
    }
    if (!track.Good()) return false;
    lengthTicks =
        static_cast<std::uint32_t>(std::max<std::uint64_t>(lengthTicks, std::min<std::uint64_t>(tick, 0xFFFFFFFFu)));
    return true;
}

}  // namespace

bool LooksLikeMidiFile(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "MThd", 4) == 0;
}

std::optional<MidiFileSummary> ReadMidiFileSummary(std::span<const std::uint8_t> bytes) {
    Cursor file(bytes);
    if (!file.Tag("MThd")) return std::nullopt;
    const std::uint32_t headerLength = file.BigEndian(4);
    if (!file.Good() || headerLength < 6) return std::nullopt;
    Cursor header = file.Sub(headerLength);
    MidiFileSummary summary;
    summary.format = static_cast<int>(header.BigEndian(2));
    summary.tracks = static_cast<int>(header.BigEndian(2));
    const std::uint32_t division = header.BigEndian(2);
    if (!file.Good() || !header.Good()) return std::nullopt;
    // Time-code divisions (top bit set) are not played by the synthesizer.
    if (summary.format > 2 || summary.tracks < 1 || division == 0 || (division & 0x8000u) != 0) {
        return std::nullopt;
    }
    if (summary.format == 0 && summary.tracks != 1) return std::nullopt;
    summary.division = static_cast<int>(division);

    ChannelUse channels;
    int found = 0;
    while (found < summary.tracks) {
        if (file.Remaining() < 8) return std::nullopt;
        const bool isTrack = file.Tag("MTrk");
        // An unknown chunk is skipped, as the format allows; but a type that is not four
        // ASCII characters is damage, and the synthesizer's player spins for ever on some.
        if (!isTrack && !file.AsciiTag()) return std::nullopt;
        if (!isTrack) file.Skip(4);
        const std::uint32_t length = file.BigEndian(4);
        Cursor chunk = file.Sub(length);
        if (!file.Good()) return std::nullopt;
        if (!isTrack) continue;
        if (!ReadTrack(chunk, summary.programs, channels, summary.lengthTicks)) return std::nullopt;
        ++found;
    }
    // A channel that plays with no program change of its own plays program 0 (on channel
    // 10, the standard drum kit).
    for (int channel = 0; channel < 16; ++channel) {
        if (channels.noteBeforeProgram[channel]) AddProgram(summary.programs, ProgramUse{channel, 0, 0});
    }
    return summary;
}

}  // namespace tonalink_openal
