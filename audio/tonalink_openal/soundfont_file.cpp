#include "audio/tonalink_openal/soundfont_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tonalink_openal {
namespace {

// The nine tables of the preset data, in file order, and the size of one record of each.
enum TableIndex { kPhdr, kPbag, kPmod, kPgen, kInst, kIbag, kImod, kIgen, kShdr, kTableCount };
struct Table {
    // The order of the table counts too: chunk number i of the preset data must carry the id of
    // entry i.
    const char* id;
    std::uint32_t record;
};
constexpr std::array<Table, kTableCount> kPresetTables = {{{"phdr", 38},
                                                           {"pbag", 4},
                                                           {"pmod", 10},
                                                           {"pgen", 4},
                                                           {"inst", 22},
                                                           {"ibag", 4},
                                                           {"imod", 10},
                                                           {"igen", 4},
                                                           {"shdr", 46}}};
// The chunks INFO may hold; the loader refuses any other.
constexpr std::array<std::string_view, 11> kInfoChunks = {"ifil", "isng", "INAM", "irom", "iver", "ICRD",
                                                          "IENG", "IPRD", "ICOP", "ICMT", "ISFT"};

// Generators that name what a zone plays: the last of a preset zone names its instrument, the
// last of an instrument zone its sample (the loader takes the first and drops what follows).
constexpr std::uint16_t kInstrumentGenerator = 41;
constexpr std::uint16_t kSampleGenerator = 53;
// A zone's ranges: lowest in the first byte, highest in the second; 0 to 127 when absent.
constexpr std::uint16_t kKeyRangeGenerator = 43;
constexpr std::uint16_t kVelocityRangeGenerator = 44;
// Sample types the loader knows: mono, right, left, linked, compressed (version 3), in ROM.
constexpr std::uint16_t kSampleCompressed = 0x10;
constexpr std::uint16_t kSampleInRom = 0x8000;
constexpr std::uint16_t kSampleTypes = 0x1 | 0x2 | 0x4 | 0x8 | kSampleCompressed | kSampleInRom;

struct Header {
    char id[4];
    std::uint32_t size;
    std::uint64_t data;  // where its content begins
};

// Reads bytes at an offset, from memory or from a file.
class Source {
public:
    virtual ~Source() = default;
    virtual std::uint64_t Size() const = 0;
    // Gives all count bytes or false; a range that reaches past the end is refused.
    virtual bool Read(std::uint64_t offset, void* out, std::size_t count) = 0;
};

class MemorySource final : public Source {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    std::uint64_t Size() const override { return m_bytes.size(); }
    bool Read(std::uint64_t offset, void* out, std::size_t count) override {
        if (offset > m_bytes.size() || count > m_bytes.size() - offset) return false;
        if (count > 0) std::memcpy(out, m_bytes.data() + offset, count);
        return true;
    }

private:
    std::span<const std::uint8_t> m_bytes;
};

class FileSource final : public Source {
public:
    explicit FileSource(std::FILE* file) : m_file(file) {
        if (std::fseek(m_file, 0, SEEK_END) == 0) {
            const long size = std::ftell(m_file);
            m_size = size > 0 ? static_cast<std::uint64_t>(size) : 0;
        }
    }
    std::uint64_t Size() const override { return m_size; }
    bool Read(std::uint64_t offset, void* out, std::size_t count) override {
        if (offset > m_size || count > m_size - offset) return false;
        return std::fseek(m_file, static_cast<long>(offset), SEEK_SET) == 0 &&
               std::fread(out, 1, count, m_file) == count;
    }

private:
    std::FILE* m_file;
    std::uint64_t m_size = 0;
};

std::uint32_t Little16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0]) | p[1] << 8; }
std::uint32_t Little32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool ReadHeader(Source& source, std::uint64_t offset, Header* header) {
    std::uint8_t raw[8];
    if (!source.Read(offset, raw, sizeof raw)) return false;
    std::memcpy(header->id, raw, 4);
    header->size = Little32(raw + 4);
    header->data = offset + 8;
    return true;
}

bool Is(const char (&id)[4], std::string_view name) { return std::string_view(id, 4) == name; }

// The chunks from begin to end, each lying wholly inside.
bool Chunks(Source& source, std::uint64_t begin, std::uint64_t end, std::vector<Header>* chunks) {
    for (std::uint64_t at = begin; at < end;) {
        Header header{};
        // The order of the tests matters: with fewer than 8 bytes left the subtraction would wrap.
        // With 20 bytes left, a chunk may hold 12 at most.
        if (end - at < 8 || !ReadHeader(source, at, &header) || header.size > end - at - 8) return false;
        chunks->push_back(header);
        at += 8 + static_cast<std::uint64_t>(header.size);
    }
    return true;
}

// What the outline tells the tables' check.
struct Outline {
    std::uint32_t major = 0;        // the format's version
    std::uint64_t sampleBytes = 0;  // of the smpl chunk
    std::array<Header, kTableCount> tables{};
    std::uint64_t presetListAt = 0;  // where the pdta list's header is: the rest of the file is it
};

bool Info(Source& source, const std::vector<Header>& chunks, Outline* outline) {
    bool version = false;
    for (const Header& chunk : chunks) {
        const std::string_view id(chunk.id, 4);
        bool known = false;
        for (std::string_view name : kInfoChunks) known = known || id == name;
        if (!known) return false;
        if (id == "ifil" || id == "iver") {
            if (chunk.size != 4) return false;
            if (id == "iver") continue;
            std::uint8_t raw[2];
            if (!source.Read(chunk.data, raw, sizeof raw)) return false;
            // Version 2, or 3 with compressed samples; the loader refuses the others.
            outline->major = Little16(raw);
            if (outline->major != 2 && outline->major != 3) return false;
            version = true;
        } else if ((id != "ICMT" && chunk.size > 256) || chunk.size > 65536 || chunk.size % 2 != 0) {
            return false;
        }
    }
    return version;
}

bool Samples(const std::vector<Header>& chunks, Outline* outline) {
    // Empty, or the samples first (24-bit extensions may follow).
    if (chunks.empty()) return true;
    if (!Is(chunks[0].id, "smpl")) return false;
    outline->sampleBytes = chunks[0].size;
    return true;
}

bool PresetData(const std::vector<Header>& chunks, Outline* outline) {
    if (chunks.size() != kPresetTables.size()) return false;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const Table& table = kPresetTables[i];
        if (!Is(chunks[i].id, table.id) || chunks[i].size % table.record != 0) return false;
        outline->tables[i] = chunks[i];
    }
    return true;
}

bool ReadOutline(Source& source, Outline* outline) {
    const std::uint64_t size = source.Size();
    std::uint8_t form[12];
    if (size < sizeof form || !source.Read(0, form, sizeof form)) return false;
    if (std::memcmp(form, "RIFF", 4) != 0 || std::memcmp(form + 8, "sfbk", 4) != 0) return false;
    if (static_cast<std::uint64_t>(Little32(form + 4)) + 8 != size) return false;
    std::uint64_t at = sizeof form;
    for (const char* kind : {"INFO", "sdta", "pdta"}) {
        Header list{};
        char listKind[4];
        if (size - at < 12 || !ReadHeader(source, at, &list) || !source.Read(at + 8, listKind, 4)) return false;
        if (!Is(list.id, "LIST") || std::memcmp(listKind, kind, 4) != 0 || list.size < 4 || list.size > size - at - 8) {
            return false;
        }
        std::vector<Header> chunks;
        if (!Chunks(source, at + 12, at + 8 + list.size, &chunks)) return false;
        const std::string_view name(kind, 4);
        if (name == "INFO" && !Info(source, chunks, outline)) return false;
        if (name == "sdta" && !Samples(chunks, outline)) return false;
        if (name == "pdta" && !PresetData(chunks, outline)) return false;
        if (name == "pdta") outline->presetListAt = at;
        at += 8 + static_cast<std::uint64_t>(list.size);
    }
    return true;
}

// One table's records, read whole.
class Records {
public:
    bool Load(Source& source, const Header& chunk, std::uint32_t record) {
        m_record = record;
        m_bytes.resize(chunk.size);
        return source.Read(chunk.data, m_bytes.data(), m_bytes.size());
    }
    [[nodiscard]] std::uint32_t Count() const { return static_cast<std::uint32_t>(m_bytes.size() / m_record); }
    [[nodiscard]] std::uint32_t Word(std::uint32_t index, std::uint32_t field) const {
        return Little16(&m_bytes[std::size_t{index} * m_record + field]);
    }
    [[nodiscard]] std::uint32_t Long(std::uint32_t index, std::uint32_t field) const {
        return Little32(&m_bytes[std::size_t{index} * m_record + field]);
    }
    [[nodiscard]] std::span<const std::uint8_t> Record(std::uint32_t index) const {
        return std::span(m_bytes).subspan(std::size_t{index} * m_record, m_record);
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint32_t m_record = 1;
};

// The indices at `field` of every record, the terminal one included, rise from 0; *last is the
// terminal record's. A header table holds at least its terminal record.
bool Rising(const Records& table, std::uint32_t field, std::uint32_t* last) {
    if (table.Count() == 0 || table.Word(0, field) != 0) return false;
    for (std::uint32_t i = 1; i < table.Count(); ++i) {
        if (table.Word(i, field) < table.Word(i - 1, field)) return false;
    }
    *last = table.Word(table.Count() - 1, field);
    return true;
}

// A header table (presets or instruments) and the bags, modulators and generators behind it:
// each header's zones run from its bag index to the next header's, each bag's generators and
// modulators likewise, and every table holds exactly as many records as the terminal indices
// say, with its own terminal record (which the loader lets the modulators and generators leave
// out). The first generator naming what a zone plays names one of the `targets` there are.
bool Zones(const Records& headers, std::uint32_t bagField, const Records& bags, const Records& modulators,
           const Records& generators, std::uint16_t targetGenerator, std::uint32_t targets) {
    std::uint32_t zones = 0;
    std::uint32_t generatorCount = 0;
    std::uint32_t modulatorCount = 0;
    if (!Rising(headers, bagField, &zones) || bags.Count() != zones + 1) return false;
    if (!Rising(bags, 0, &generatorCount) || !Rising(bags, 2, &modulatorCount)) return false;
    if (modulators.Count() != modulatorCount && modulators.Count() != modulatorCount + 1) return false;
    if (generators.Count() != generatorCount && generators.Count() != generatorCount + 1) return false;
    for (std::uint32_t zone = 0; zone < zones; ++zone) {
        for (std::uint32_t g = bags.Word(zone, 0); g < bags.Word(zone + 1, 0); ++g) {
            if (generators.Word(g, 0) != targetGenerator) continue;
            if (generators.Word(g, 2) >= targets) return false;
            break;
        }
    }
    return true;
}

// Every sample the synthesizer may play lies inside the sample data: start before end, end and
// both loop points no further than its last point (compressed samples count in bytes, the
// others in 16-bit points). Samples in ROM are not in the file; the loader skips them.
bool SampleHeaders(const Records& samples, const Outline& outline) {
    const std::uint64_t points = outline.sampleBytes / 2;
    for (std::uint32_t i = 0; i + 1 < samples.Count(); ++i) {
        const std::uint32_t type = samples.Word(i, 44);
        if ((type & ~kSampleTypes) != 0) return false;
        if ((type & kSampleInRom) != 0) continue;
        const bool compressed = (type & kSampleCompressed) != 0;
        if (compressed && outline.major != 3) return false;
        const std::uint64_t limit = compressed ? outline.sampleBytes : points;
        const std::uint32_t start = samples.Long(i, 20);
        const std::uint32_t end = samples.Long(i, 24);
        if (start >= end || end > limit || samples.Long(i, 36) == 0) return false;
        if (!compressed && (samples.Long(i, 28) > limit || samples.Long(i, 32) > limit)) return false;
    }
    return true;
}

bool Screen(Source& source, Outline& outline, std::array<Records, kTableCount>& tables) {
    if (!ReadOutline(source, &outline)) return false;
    // Sixteen-bit samples fill whole points.
    if (outline.major == 2 && outline.sampleBytes % 2 != 0) return false;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (!tables[i].Load(source, outline.tables[i], kPresetTables[i].record)) return false;
    }
    // Every header table holds its terminal record.
    for (TableIndex header : {kPhdr, kInst, kShdr}) {
        if (tables[header].Count() == 0) return false;
    }
    const std::uint32_t instruments = tables[kInst].Count() - 1;
    const std::uint32_t samples = tables[kShdr].Count() - 1;
    return Zones(tables[kPhdr], 24, tables[kPbag], tables[kPmod], tables[kPgen], kInstrumentGenerator, instruments) &&
           Zones(tables[kInst], 20, tables[kIbag], tables[kImod], tables[kIgen], kSampleGenerator, samples) &&
           SampleHeaders(tables[kShdr], outline);
}

bool Screen(Source& source) {
    Outline outline;
    std::array<Records, kTableCount> tables;
    return Screen(source, outline, tables);
}

void Append16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void Append32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Append16(out, value & 0xFFFF);
    Append16(out, value >> 16);
}
void AppendId(std::vector<std::uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

// A header table (presets or instruments) cut down to the headers chosen, in file order, with
// their zones, generators and modulators as they are, renumbered from 0, and new terminal
// records. The generator naming what a zone plays is renumbered through `targets`.
struct CutTables {
    std::vector<std::uint8_t> headers, bags, modulators, generators;
};
// Which zones (by bag index) stay; all of them when empty.
using ZoneKept = std::vector<bool>;
bool Kept(const ZoneKept& kept, std::uint32_t zone) { return kept.empty() || kept[zone]; }

CutTables Cut(const Records& headers, std::uint32_t bagField, const Records& bags, const Records& modulators,
              const Records& generators, const std::vector<std::uint32_t>& chosen, std::uint16_t targetGenerator,
              const std::vector<std::uint32_t>& targets, const ZoneKept& kept = {}) {
    CutTables cut;
    std::uint32_t bagCount = 0, generatorCount = 0, modulatorCount = 0;
    auto header = [&](std::uint32_t index) {
        const auto record = headers.Record(index);
        cut.headers.insert(cut.headers.end(), record.begin(), record.begin() + bagField);
        Append16(cut.headers, bagCount);
        cut.headers.insert(cut.headers.end(), record.begin() + bagField + 2, record.end());
    };
    for (std::uint32_t index : chosen) {
        header(index);
        for (std::uint32_t zone = headers.Word(index, bagField); zone < headers.Word(index + 1, bagField); ++zone) {
            if (!Kept(kept, zone)) continue;
            Append16(cut.bags, generatorCount);
            Append16(cut.bags, modulatorCount);
            ++bagCount;
            for (std::uint32_t g = bags.Word(zone, 0); g < bags.Word(zone + 1, 0); ++g, ++generatorCount) {
                const std::uint32_t oper = generators.Word(g, 0);
                const std::uint32_t amount = generators.Word(g, 2);
                Append16(cut.generators, oper);
                // Only the first such generator counts (the loader drops the rest): it is in the map.
                Append16(cut.generators, oper == targetGenerator && amount < targets.size() ? targets[amount] : amount);
            }
            for (std::uint32_t m = bags.Word(zone, 2); m < bags.Word(zone + 1, 2); ++m, ++modulatorCount) {
                const auto record = modulators.Record(m);
                cut.modulators.insert(cut.modulators.end(), record.begin(), record.end());
            }
        }
    }
    header(headers.Count() - 1);
    Append16(cut.bags, generatorCount);
    Append16(cut.bags, modulatorCount);
    cut.generators.resize(cut.generators.size() + 4, 0);
    cut.modulators.resize(cut.modulators.size() + 10, 0);
    return cut;
}

// What the zones of the chosen headers play, by the first generator naming it: old index to new
// (kNone where unused), and the old indices in order.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
std::vector<std::uint32_t> Used(const Records& headers, std::uint32_t bagField, const Records& bags,
                                const Records& generators, const std::vector<std::uint32_t>& chosen,
                                std::uint16_t targetGenerator, std::uint32_t targets, std::vector<std::uint32_t>* map,
                                const ZoneKept& kept = {}) {
    map->assign(targets, kNone);
    for (std::uint32_t index : chosen) {
        for (std::uint32_t zone = headers.Word(index, bagField); zone < headers.Word(index + 1, bagField); ++zone) {
            if (!Kept(kept, zone)) continue;
            for (std::uint32_t g = bags.Word(zone, 0); g < bags.Word(zone + 1, 0); ++g) {
                if (generators.Word(g, 0) != targetGenerator) continue;
                (*map)[generators.Word(g, 2)] = 0;
                break;
            }
        }
    }
    std::vector<std::uint32_t> used;
    for (std::uint32_t i = 0; i < targets; ++i) {
        if ((*map)[i] != kNone) {
            (*map)[i] = static_cast<std::uint32_t>(used.size());
            used.push_back(i);
        }
    }
    return used;
}

// The notes each instrument may be asked to play: those of every chosen preset with a zone
// naming it (whatever that zone's own ranges); `any` where one may play every note.
struct InstrumentNotes {
    std::vector<bool> any;
    std::vector<std::vector<std::uint16_t>> notes;
};
InstrumentNotes NotesOfInstruments(const std::array<Records, kTableCount>& t, const std::vector<std::uint32_t>& chosen,
                                   std::span<const PresetId> presets) {
    InstrumentNotes out;
    const std::uint32_t instruments = t[kInst].Count() - 1;
    out.any.assign(instruments, false);
    out.notes.resize(instruments);
    for (std::uint32_t p : chosen) {
        for (const PresetId& id : presets) {
            if (t[kPhdr].Word(p, 22) != id.bank || t[kPhdr].Word(p, 20) != id.number) continue;
            for (std::uint32_t zone = t[kPhdr].Word(p, 24); zone < t[kPhdr].Word(p + 1, 24); ++zone) {
                for (std::uint32_t g = t[kPbag].Word(zone, 0); g < t[kPbag].Word(zone + 1, 0); ++g) {
                    if (t[kPgen].Word(g, 0) != kInstrumentGenerator) continue;
                    const std::uint32_t instrument = t[kPgen].Word(g, 2);
                    if (id.anyNote) out.any[instrument] = true;
                    auto& notes = out.notes[instrument];
                    notes.insert(notes.end(), id.notes.begin(), id.notes.end());
                    break;
                }
            }
        }
    }
    return out;
}

// The instrument zones a note may sound through: every zone but those naming a sample whose
// own key or velocity range (the synthesizer's test, which a global zone's ranges do not
// enter) holds none of the instrument's notes.
ZoneKept InstrumentZonesKept(const std::array<Records, kTableCount>& t, const std::vector<std::uint32_t>& instruments,
                             const InstrumentNotes& notes) {
    ZoneKept kept(t[kIbag].Count(), true);
    for (std::uint32_t index : instruments) {
        if (notes.any[index]) continue;
        for (std::uint32_t zone = t[kInst].Word(index, 20); zone < t[kInst].Word(index + 1, 20); ++zone) {
            // The loader takes a key range only as the zone's first generator and a velocity
            // range only as its first or second, after the key range; it drops any other (so is
            // any range here that might not be its, the zone then kept for every note).
            std::uint32_t keys = 0x7F00, velocities = 0x7F00;
            bool sample = false;
            int level = 0;
            for (std::uint32_t g = t[kIbag].Word(zone, 0); g < t[kIbag].Word(zone + 1, 0); ++g) {
                const std::uint32_t oper = t[kIgen].Word(g, 0);
                if (oper == kKeyRangeGenerator) {
                    if (level == 0) keys = t[kIgen].Word(g, 2);
                    level = level == 0 ? 1 : 2;
                } else if (oper == kVelocityRangeGenerator) {
                    if (level <= 1) velocities = t[kIgen].Word(g, 2);
                    level = 2;
                } else if (oper == kSampleGenerator) {
                    sample = true;
                    break;  // the loader reads no generator after it
                } else {
                    level = 2;
                }
            }
            if (!sample) continue;
            kept[zone] = std::any_of(notes.notes[index].begin(), notes.notes[index].end(), [&](std::uint16_t note) {
                const std::uint32_t key = note >> 7, velocity = note & 0x7F;
                return (keys & 0xFF) <= key && key <= keys >> 8 && (velocities & 0xFF) <= velocity &&
                       velocity <= velocities >> 8;
            });
        }
    }
    return kept;
}

}  // namespace

bool IsWellFormedSoundfont(std::span<const std::uint8_t> bytes) {
    MemorySource source(bytes);
    return Screen(source);
}

bool IsWellFormedSoundfontFile(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return false;
    FileSource source(file.get());
    return Screen(source);
}

std::optional<ReducedSoundfont> ReduceSoundfont(const std::string& path, std::span<const PresetId> presets) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return std::nullopt;
    FileSource source(file.get());
    Outline outline;
    std::array<Records, kTableCount> t;
    if (!Screen(source, outline, t)) return std::nullopt;
    std::vector<std::uint32_t> chosen;
    for (std::uint32_t p = 0; p + 1 < t[kPhdr].Count(); ++p) {
        for (const PresetId& id : presets) {
            if (t[kPhdr].Word(p, 22) == id.bank && t[kPhdr].Word(p, 20) == id.number) {
                chosen.push_back(p);
                break;
            }
        }
    }
    std::vector<std::uint32_t> instrumentMap, sampleMap;
    const std::vector<std::uint32_t> instruments =
        Used(t[kPhdr], 24, t[kPbag], t[kPgen], chosen, kInstrumentGenerator, t[kInst].Count() - 1, &instrumentMap);
    const ZoneKept zones = InstrumentZonesKept(t, instruments, NotesOfInstruments(t, chosen, presets));
    const std::vector<std::uint32_t> samples =
        Used(t[kInst], 20, t[kIbag], t[kIgen], instruments, kSampleGenerator, t[kShdr].Count() - 1, &sampleMap, zones);
    const CutTables p = Cut(t[kPhdr], 24, t[kPbag], t[kPmod], t[kPgen], chosen, kInstrumentGenerator, instrumentMap);
    const CutTables i =
        Cut(t[kInst], 20, t[kIbag], t[kImod], t[kIgen], instruments, kSampleGenerator, sampleMap, zones);
    // The sample headers as they are: their points still index the file's own sample data.
    std::vector<std::uint8_t> sampleHeaders;
    for (std::uint32_t index : samples) {
        const auto record = t[kShdr].Record(index);
        sampleHeaders.insert(sampleHeaders.end(), record.begin(), record.end());
    }
    const auto terminal = t[kShdr].Record(t[kShdr].Count() - 1);
    sampleHeaders.insert(sampleHeaders.end(), terminal.begin(), terminal.end());

    ReducedSoundfont reduced;
    reduced.fileBytes = outline.presetListAt;
    std::vector<std::uint8_t>& list = reduced.presetList;
    AppendId(list, "LIST");
    Append32(list, 0);
    AppendId(list, "pdta");
    const std::vector<std::uint8_t>* tables[kTableCount] = {&p.headers,    &p.bags,       &p.modulators,
                                                            &p.generators, &i.headers,    &i.bags,
                                                            &i.modulators, &i.generators, &sampleHeaders};
    for (std::size_t k = 0; k < kTableCount; ++k) {
        AppendId(list, kPresetTables[k].id);
        Append32(list, static_cast<std::uint32_t>(tables[k]->size()));
        list.insert(list.end(), tables[k]->begin(), tables[k]->end());
    }
    const auto listSize = static_cast<std::uint32_t>(list.size() - 8);
    std::memcpy(list.data() + 4, &listSize, 4);  // little-endian machines only, as the rest
    reduced.formSize = static_cast<std::uint32_t>(reduced.fileBytes + list.size() - 8);
    return reduced;
}

}  // namespace tonalink_openal
