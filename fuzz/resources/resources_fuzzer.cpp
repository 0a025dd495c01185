// The resource lookup over arbitrary tables, type names and ids: every answer is the first
// entry of that type and id that has bytes, exactly its bytes; nothing else is ever returned.

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "fuzz/resources/table_input.h"
#include "platform/resources.h"

namespace {

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_at >= m_size; }
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::int16_t Id() {
        const unsigned low = Byte();
        return static_cast<std::int16_t>(low | (static_cast<unsigned>(Byte()) << 8));
    }
    std::string Text(std::size_t length) {
        std::string text;
        while (text.size() < length && !AtEnd()) text.push_back(static_cast<char>(Byte()));
        return text;
    }
    // A span of up to length bytes of the input itself.
    std::pair<const std::uint8_t*, const std::uint8_t*> Bytes(std::size_t length) {
        const std::size_t taken = std::min(length, m_size - std::min(m_at, m_size));
        const std::uint8_t* begin = m_data + std::min(m_at, m_size);
        m_at += taken;
        return {begin, begin + taken};
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

std::string TypeName(Reader& in) {
    const std::uint8_t selector = in.Byte();
    if (selector < fuzz_input::kTypeNames.size()) return std::string(fuzz_input::kTypeNames[selector]);
    return in.Text(in.Byte() % 9);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    std::deque<std::string> names;  // the table's type names; their addresses must stay put
    std::vector<platform::EmbeddedResource> table;
    const std::size_t count = in.Byte() % fuzz_input::kMaxEntries;
    for (std::size_t i = 0; i < count && !in.AtEnd(); ++i) {
        names.push_back(TypeName(in));
        const int id = in.Id();
        const bool noBytes = (in.Byte() & fuzz_input::kNoBytes) != 0;
        const std::size_t length = in.Byte() | (static_cast<std::size_t>(in.Byte()) << 8);
        auto [begin, end] = in.Bytes(length);
        if (noBytes) begin = end = nullptr;
        table.push_back({names.back().c_str(), id, begin, end});
    }
    platform::SetResourceTableForTesting(table);
    while (!in.AtEnd()) {
        const std::string type = TypeName(in);
        const int id = in.Id();
        const auto found = platform::FindResource(type, id);
        const platform::EmbeddedResource* expected = nullptr;
        for (const auto& entry : table) {
            if (entry.begin != nullptr && entry.id == id && type == entry.type) {
                expected = &entry;
                break;
            }
        }
        // An empty test table means the linked one, which has nothing here either.
        if (table.empty() || expected == nullptr) {
            if (found.has_value() && !table.empty()) std::abort();
            continue;
        }
        if (!found || found->data() != expected->begin ||
            found->size() != static_cast<std::size_t>(expected->end - expected->begin))
            std::abort();
    }
    platform::SetResourceTableForTesting({});
    return 0;
}
