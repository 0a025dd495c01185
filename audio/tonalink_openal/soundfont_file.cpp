#include "audio/tonalink_openal/soundfont_file.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace tonalink_openal {
namespace {

// The nine tables of the preset data and the size of one record of each.
struct Table {
    const char* id;
    std::uint32_t record;
};
constexpr std::array<Table, 9> kPresetTables = {{{"phdr", 38},
                                                 {"pbag", 4},
                                                 {"pmod", 10},
                                                 {"pgen", 4},
                                                 {"inst", 22},
                                                 {"ibag", 4},
                                                 {"imod", 10},
                                                 {"igen", 4},
                                                 {"shdr", 46}}};

struct Header {
    char id[4];
    std::uint32_t size;
};

// Reads bytes at an offset, from memory or from a file.
class Source {
public:
    virtual ~Source() = default;
    virtual std::uint64_t Size() const = 0;
    virtual bool Read(std::uint64_t offset, void* out, std::size_t count) = 0;
};

class MemorySource final : public Source {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    std::uint64_t Size() const override { return m_bytes.size(); }
    bool Read(std::uint64_t offset, void* out, std::size_t count) override {
        if (offset > m_bytes.size() || count > m_bytes.size() - offset) return false;
        std::memcpy(out, m_bytes.data() + offset, count);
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

std::uint32_t Little32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool ReadHeader(Source& source, std::uint64_t offset, Header* header) {
    std::uint8_t raw[8];
    if (!source.Read(offset, raw, sizeof raw)) return false;
    std::memcpy(header->id, raw, 4);
    header->size = Little32(raw + 4);
    return true;
}

bool Is(const char (&id)[4], std::string_view name) { return std::string_view(id, 4) == name; }

// The chunks from begin to end, each lying wholly inside.
bool Chunks(Source& source, std::uint64_t begin, std::uint64_t end, std::vector<Header>* chunks) {
    for (std::uint64_t at = begin; at < end;) {
        Header header{};
        if (end - at < 8 || !ReadHeader(source, at, &header) || header.size > end - at - 8) return false;
        chunks->push_back(header);
        at += 8 + static_cast<std::uint64_t>(header.size);
    }
    return true;
}

bool ListContent(const char* kind, const std::vector<Header>& chunks) {
    if (std::strcmp(kind, "INFO") == 0) {
        for (const Header& chunk : chunks) {
            if (Is(chunk.id, "ifil")) return chunk.size == 4;
        }
        return false;
    }
    if (std::strcmp(kind, "pdta") != 0) return true;
    if (chunks.size() != kPresetTables.size()) return false;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const Table& table = kPresetTables[i];
        if (!Is(chunks[i].id, table.id) || chunks[i].size == 0 || chunks[i].size % table.record != 0) return false;
    }
    return true;
}

bool Outline(Source& source) {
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
        if (!Chunks(source, at + 12, at + 8 + list.size, &chunks) || !ListContent(kind, chunks)) return false;
        at += 8 + static_cast<std::uint64_t>(list.size);
    }
    return true;
}

}  // namespace

bool IsWellFormedSoundfont(std::span<const std::uint8_t> bytes) {
    MemorySource source(bytes);
    return Outline(source);
}

bool IsWellFormedSoundfontFile(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return false;
    FileSource source(file.get());
    return Outline(source);
}

}  // namespace tonalink_openal
