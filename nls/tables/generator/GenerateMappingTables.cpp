// Build-time generator: reads the mapping lists and patches.txt of the data folder and writes
// the constant mapping tables of the table-driven converters as C++ source, in the 16-bit-word
// mapping-table format the converters read (see MappingTableFormat.h), each with the dense
// index the converters use on their hot path. It checks that every table stays inside the
// format's 16-bit limits, that each generated table maps exactly the codes its list and
// patches say, and that its index gives the cell search's result for every key.
//
// Usage: GenerateMappingTables DATA_DIR OUTPUT_FILE [--ksc-hangul-unicode11]

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "MappingTableFormat.h"

namespace {

using Map = std::map<uint32_t, uint32_t>;

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "GenerateMappingTables: %s\n", message.c_str());
    std::exit(1);
}

uint32_t parseNumber(const std::string& text, const std::string& where)
{
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &end, 16);
    if (text.empty() || *end != 0 || value > 0xFFFF)
        fail(where + ": bad number '" + text + "'");
    return static_cast<uint32_t>(value);
}

// A list: "KEY UNIT" per line, '#' starts a comment.
Map readList(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        fail("cannot read " + path);
    Map map;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string key, unit;
        if (!(fields >> key))
            continue;
        std::string where = path + ":" + std::to_string(number);
        if (!(fields >> unit))
            fail(where + ": key without unit");
        uint32_t k = parseNumber(key, where);
        if (!map.emplace(k, parseNumber(unit, where)).second)
            fail(where + ": key listed twice");
    }
    return map;
}

struct Patch {
    std::string direction;
    uint32_t low, high;
    bool none;
    uint32_t value;
    std::string where;
};

std::map<std::string, std::vector<Patch>> readPatches(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        fail("cannot read " + path);
    std::map<std::string, std::vector<Patch>> patches;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string list, direction, key, value;
        if (!(fields >> list))
            continue;
        Patch patch;
        patch.where = path + ":" + std::to_string(number);
        if (!(fields >> direction >> key >> value))
            fail(patch.where + ": expected list, direction, key and value");
        if (direction != "to" && direction != "from" && direction != "both")
            fail(patch.where + ": unknown direction " + direction);
        patch.direction = direction;
        size_t dash = key.find('-');
        patch.low = parseNumber(key.substr(0, dash), patch.where);
        patch.high = dash == std::string::npos ? patch.low
                                               : parseNumber(key.substr(dash + 1), patch.where);
        if (patch.high < patch.low)
            fail(patch.where + ": empty range");
        patch.none = value == "none";
        patch.value = patch.none ? 0 : parseNumber(value, patch.where);
        patches[list].push_back(patch);
    }
    return patches;
}

// The two directions of one encoding: code to unit, unit to code.
struct Mapping {
    Map to;
    Map from;
};

// Encoding writes the first code of a unit that several codes read as, unless patched.
Map invert(const Map& to)
{
    Map from;
    for (const auto& [code, unit] : to)
        from.emplace(unit, code);
    return from;
}

void applyPatch(Mapping& m, const Patch& p)
{
    for (uint32_t key = p.low; key <= p.high; ++key) {
        uint32_t value = p.value + (key - p.low);
        if (p.direction == "to") {
            if (p.none)
                m.to.erase(key);
            else
                m.to[key] = value;
        } else if (p.direction == "from") {
            if (p.none)
                m.from.erase(key);
            else
                m.from[key] = value;
        } else {
            auto old = m.to.find(key);
            if (old != m.to.end()) {
                auto written = m.from.find(old->second);
                if (written != m.from.end() && written->second == key)
                    m.from.erase(written);
            }
            if (p.none) {
                m.to.erase(key);
            } else {
                m.to[key] = value;
                m.from[value] = key;
            }
        }
    }
}

// KS C 5601 rows 0x30-0x48 hold the 2,350 Hangul syllables in code-point order; this library
// reads them in the Hangul block of Unicode 1.1, from U+3400 on, in the same order.
void moveHangulToUnicode11(Map& to)
{
    uint32_t previous = 0;
    for (auto& [code, unit] : to) {
        uint32_t row = code >> 8, cell = code & 0xFF;
        if (row < 0x30 || row > 0x48)
            continue;
        if (unit < 0xAC00 || unit > 0xD7A3 || unit <= previous)
            fail("ksc5601: Hangul syllables are not in code-point order");
        previous = unit;
        unit = 0x3400 + (row - 0x30) * 94 + (cell - 0x21);
    }
    for (const auto& [code, unit] : to)
        if (unit >= 0x3400 && unit <= 0x4DFF && ((code >> 8) < 0x30 || (code >> 8) > 0x48))
            fail("ksc5601: a non-Hangul code already reads as a unit of the moved block");
}

Mapping loadMapping(const std::string& dir, const std::string& list,
                    const std::map<std::string, std::vector<Patch>>& patches, bool hangul11)
{
    Mapping m;
    m.to = readList(dir + "/" + list + ".txt");
    for (auto it = m.to.begin(); it != m.to.end();)
        it = it->second == nls::kUnmappedUnit ? m.to.erase(it) : std::next(it);
    if (list == "ksc5601" && hangul11)
        moveHangulToUnicode11(m.to);
    m.from = invert(m.to);
    auto found = patches.find(list);
    if (found != patches.end())
        for (const Patch& p : found->second)
            applyPatch(m, p);
    return m;
}

uint32_t jisToShiftJis(uint32_t jis)
{
    uint32_t j1 = jis >> 8, j2 = jis & 0xFF;
    uint32_t s1 = (j1 + 1) / 2 + (j1 <= 0x5E ? 0x70 : 0xB0);
    uint32_t s2 = j2 + ((j1 & 1) ? (j2 < 0x60 ? 0x1F : 0x20) : 0x7E);
    return s1 << 8 | s2;
}

// Shift_JIS keys: the JIS X 0201 bytes, then JIS X 0208 through the Shift_JIS arithmetic.
Mapping shiftJis(const Mapping& jis0201, const Mapping& jis0208)
{
    Mapping m = jis0201;
    for (const auto& [code, unit] : jis0208.to)
        m.to.emplace(jisToShiftJis(code), unit);
    for (const auto& [unit, code] : jis0208.from)
        if (!m.from.emplace(unit, jisToShiftJis(code)).second)
            fail("shift_jis: a unit is in JIS X 0201 and JIS X 0208");
    return m;
}

// One cell of a table, with the mapping words of a format-1 cell.
struct Cell {
    unsigned format;
    uint32_t a, b, c;
    std::vector<uint16_t> words;
    size_t entries;
};

// Cuts the sorted entries into cells: runs of at least `minRun` consecutive keys with
// consecutive units become format-0 cells, single keys format-2 cells, and the rest format-1
// cells over keys no more than `gap` apart. Cells never overlap, so their order does not
// change any result.
std::vector<Cell> cutCells(const Map& map, uint32_t gap, size_t minRun)
{
    std::vector<std::pair<uint32_t, uint32_t>> e(map.begin(), map.end());
    size_t n = e.size();
    std::vector<size_t> run(n + 1, 0);
    for (size_t i = n; i-- > 0;) {
        bool continues = i + 1 < n && e[i + 1].first == e[i].first + 1 &&
                         e[i + 1].second == e[i].second + 1;
        run[i] = continues ? run[i + 1] + 1 : 1;
    }
    std::vector<Cell> cells;
    size_t i = 0;
    while (i < n) {
        if (run[i] >= minRun) {
            size_t last = i + run[i] - 1;
            cells.push_back({0, e[i].first, e[last].first, e[i].second, {}, run[i]});
            i = last + 1;
            continue;
        }
        size_t last = i;
        while (last + 1 < n && e[last + 1].first - e[last].first <= gap && run[last + 1] < minRun)
            ++last;
        if (last == i) {
            cells.push_back({2, e[i].first, e[i].first, e[i].second, {}, 1});
        } else {
            Cell cell{1, e[i].first, e[last].first, 0, {}, last - i + 1};
            cell.words.assign(cell.b - cell.a + 1, nls::kUnmappedUnit);
            for (size_t k = i; k <= last; ++k)
                cell.words[e[k].first - cell.a] = static_cast<uint16_t>(e[k].second);
            cells.push_back(std::move(cell));
        }
        i = last + 1;
    }
    // The cells that hold the most codes are tried first.
    std::stable_sort(cells.begin(), cells.end(),
                     [](const Cell& x, const Cell& y) { return x.entries > y.entries; });
    return cells;
}

// Lays the cells out in the table format; empty when the table would pass the 16-bit limits.
std::vector<uint16_t> layOut(const std::vector<Cell>& cells)
{
    size_t n = cells.size();
    size_t formatOffset = nls::kMappingTableHeaderWords;
    size_t cellOffset = formatOffset + (n + 3) / 4;
    size_t mappingOffset = cellOffset + 3 * n;
    size_t mappingWords = 0;
    for (const Cell& cell : cells)
        mappingWords += cell.words.size();
    if (n > 0xFFFF || mappingOffset + mappingWords > 0xFFFF + size_t{1})
        return {};
    std::vector<uint16_t> words(mappingOffset + mappingWords, 0);
    words[0] = static_cast<uint16_t>(n);
    words[1] = static_cast<uint16_t>(formatOffset);
    words[2] = static_cast<uint16_t>(cellOffset);
    words[3] = static_cast<uint16_t>(mappingOffset);
    size_t next = 0;
    for (size_t i = 0; i < n; ++i) {
        const Cell& cell = cells[i];
        words[formatOffset + i / 4] |= static_cast<uint16_t>(cell.format << (4 * (i % 4)));
        uint32_t c = cell.c;
        if (cell.format == 1) {
            c = static_cast<uint32_t>(next);
            std::copy(cell.words.begin(), cell.words.end(), words.begin() + mappingOffset + next);
            next += cell.words.size();
        }
        words[cellOffset + 3 * i] = static_cast<uint16_t>(cell.a);
        words[cellOffset + 3 * i + 1] = static_cast<uint16_t>(cell.b);
        words[cellOffset + 3 * i + 2] = static_cast<uint16_t>(c);
    }
    return words;
}

std::vector<uint16_t> buildTable(const std::string& name, const Map& map)
{
    for (const auto& [key, value] : map)
        if (key > 0xFFFF || value > 0xFFFF || value == nls::kUnmappedUnit)
            fail(name + ": key or value outside the table format");
    // Few cells make look-ups fast and holes cost words: the widest gap that fits is taken.
    constexpr size_t kMinRun = 32;
    for (uint32_t gap = 256; gap >= 1; gap /= 2) {
        std::vector<uint16_t> words = layOut(cutCells(map, gap, kMinRun));
        if (words.empty())
            continue;
        // The table must read back as exactly the map.
        for (uint32_t key = 0; key <= 0xFFFF; ++key) {
            auto found = map.find(key);
            uint16_t expected = found == map.end() ? nls::kUnmappedUnit
                                                   : static_cast<uint16_t>(found->second);
            if (nls::lookUpMappingTable(words.data(), static_cast<uint16_t>(key)) != expected)
                fail(name + ": table does not read back at key " + std::to_string(key));
        }
        return words;
    }
    fail(name + ": does not fit the 16-bit table format");
}

// A dense index of a table: page numbers by the key's high byte, and the pages, each the
// results for the 256 low bytes. Page 0 is the page that maps nothing; equal pages are kept
// once.
struct Index {
    std::vector<uint16_t> pages;
    std::vector<uint16_t> units;
};

[[noreturn]] void failOnBadFormat()
{
    fail("a generated table holds a cell of an unknown format");
}

// Builds the index from the table's own cell search and checks it against that search for
// all 65,536 keys.
Index buildIndex(const std::string& name, const std::vector<uint16_t>& words)
{
    Index index;
    index.units.assign(nls::kIndexPageKeys, nls::kUnmappedUnit);
    std::map<std::vector<uint16_t>, uint16_t> known{{index.units, 0}};
    for (size_t high = 0; high < nls::kIndexPages; ++high) {
        std::vector<uint16_t> page(nls::kIndexPageKeys);
        for (size_t low = 0; low < nls::kIndexPageKeys; ++low)
            page[low] = nls::lookUpMappingTable(
                words.data(), static_cast<uint16_t>(high * nls::kIndexPageKeys + low),
                failOnBadFormat);
        auto found = known.emplace(page, static_cast<uint16_t>(known.size()));
        if (found.second)
            index.units.insert(index.units.end(), page.begin(), page.end());
        index.pages.push_back(found.first->second);
    }
    nls::MappingTableIndex view{index.pages.data(), index.units.data()};
    for (uint32_t key = 0; key <= 0xFFFF; ++key)
        if (nls::lookUpMappingIndex(view, static_cast<uint16_t>(key)) !=
            nls::lookUpMappingTable(words.data(), static_cast<uint16_t>(key), failOnBadFormat))
            fail(name + ": index does not agree with the cells at key " + std::to_string(key));
    return index;
}

void emitWords(std::ostream& out, const std::string& array, const std::vector<uint16_t>& words)
{
    out << "\nconst uint16_t " << array << "[" << words.size() << "] = {";
    for (size_t i = 0; i < words.size(); ++i) {
        if (i % 12 == 0)
            out << "\n   ";
        char text[8];
        std::snprintf(text, sizeof text, " 0x%04X", words[i]);
        out << text << (i + 1 < words.size() ? "," : "");
    }
    out << "\n};\n";
}

void emitTable(std::ostream& out, const std::string& name, const std::vector<uint16_t>& words)
{
    emitWords(out, "k" + name + "Words", words);
    Index index = buildIndex(name, words);
    emitWords(out, "k" + name + "IndexPages", index.pages);
    emitWords(out, "k" + name + "IndexUnits", index.units);
    out << "const MappingTableIndex k" << name << "Index = {k" << name << "IndexPages, k" << name
        << "IndexUnits};\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4 || (argc == 4 && std::string(argv[3]) != "--ksc-hangul-unicode11"))
        fail("usage: GenerateMappingTables DATA_DIR OUTPUT_FILE [--ksc-hangul-unicode11]");
    std::string dir = argv[1];
    bool hangul11 = argc == 4;
    auto patches = readPatches(dir + "/patches.txt");

    // C++ name of the table pair, and the list it is made from.
    const std::vector<std::pair<std::string, std::string>> catalogue = {
        {"iso88591", "latin1"},       {"macRoman", "macroman"},     {"JIS0208", "jis0208"},
        {"JIS0201", "jis0201"},       {"JIS0212", "jis0212"},       {"Big5", "big5"},
        {"CNS11643_1", "cns11643-1"}, {"CNS11643_2", "cns11643-2"}, {"GB2312", "gb2312"},
        {"KSC5601", "ksc5601"},       {"iso88592", "iso8859-2"},    {"iso88593", "iso8859-3"},
        {"iso88594", "iso8859-4"},    {"iso88595", "iso8859-5"},    {"iso88596", "iso8859-6"},
        {"iso88597", "iso8859-7"},    {"iso88598", "iso8859-8"},    {"iso88599", "iso8859-9"},
        {"Symbol", "symbol"},         {"Dingbats", "dingbats"},
    };
    std::map<std::string, Mapping> mappings;
    std::vector<std::string> order;
    for (const auto& [name, list] : catalogue) {
        mappings[name] = loadMapping(dir, list, patches, hangul11);
        order.push_back(name);
    }
    mappings["SJIS"] = shiftJis(mappings["JIS0201"], mappings["JIS0208"]);
    order.push_back("SJIS");
    for (const auto& patched : patches) {
        const std::string& list = patched.first;
        if (std::none_of(catalogue.begin(), catalogue.end(),
                         [&list](const auto& entry) { return entry.second == list; }))
            fail("patches.txt names an unknown list " + list);
    }

    std::ostringstream out;
    out << "// Generated by GenerateMappingTables from the lists of nls/tables/data; do not edit.\n"
        << "#include \"MappingTables.h\"\n\nnamespace nls {\nnamespace {\n";
    for (const std::string& name : order) {
        emitTable(out, name + "To", buildTable(name + "To", mappings[name].to));
        emitTable(out, name + "From", buildTable(name + "From", mappings[name].from));
    }
    out << "\n}  // namespace\n\n";
    auto define = [&out](const std::string& table, const std::string& data) {
        out << "const UnicodeMappingTable " << table << " = {k" << data << "Words, &k" << data
            << "Index};\n";
    };
    for (const std::string& name : order) {
        define(name + "ToTbl", name + "To");
        define(name + "FromTbl", name + "From");
    }
    // The Chinese/Korean library's own entries for the Latin-1 tables.
    define("_cck_iso88591ToTbl", "iso88591To");
    define("_cck_iso88591FromTbl", "iso88591From");
    out << "\n}  // namespace nls\n";

    std::string text = out.str();
    std::ifstream old(argv[2], std::ios::binary);
    std::string previous((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (previous != text) {
        std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
        file << text;
        if (!file)
            fail(std::string("cannot write ") + argv[2]);
    }
    return 0;
}
