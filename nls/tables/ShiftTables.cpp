/*
 * Holds the constant byte-sequence descriptions and picks one from the low six bits of a table id.
 * Many ids share a description, and an id without one yields null, which scanCharacter and
 * fillCharacter take as "no character". Scanning picks a cell by the first byte, filling by the
 * ranges of both key bytes, so the cell order and the ranges matter to both directions.
 */
#include "ShiftTables.h"

namespace {

using namespace nls::shift;

const UnicodeShiftCell kShiftJisCells[] = {
    {kCellOneByte, 1, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F},
    {kCellOneByte, 1, 0xA1, 0xDF, 0x00, 0xA1, 0x00, 0xDF},
    {kCellTwoBytes, 2, 0x81, 0x9F, 0x81, 0x40, 0x9F, 0xFC},
    {kCellTwoBytes, 2, 0xE0, 0xFC, 0xE0, 0x40, 0xFC, 0xFC},
};
const UnicodeShiftCell kBig5Cells[] = {
    {kCellOneByte, 1, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F},
    {kCellTwoBytes, 2, 0xA1, 0xFE, 0xA1, 0x40, 0xFE, 0xFE},
};
// The key is the second byte alone: 8E B1 gives 0x00B1, and filling puts the 8E back.
const UnicodeShiftCell kEucKanaCells[] = {
    {kCellOneByte, 1, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F},
    {kCellEucKana, 2, 0x8E, 0x8E, 0x00, 0xA1, 0x00, 0xDF},
};
// The one-byte cell must stay first: key 0x0041 also lies in the two-byte ranges, and filling
// takes the first match. Key 0x00E9 fails the first cell on its low byte and becomes C3 A9.
const UnicodeShiftCell kUtf8Cells[] = {
    {kCellOneByte, 1, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F},
    {kCellUtf8Two, 2, 0xC0, 0xDF, 0x00, 0x00, 0x07, 0xFF},
    {kCellUtf8Three, 3, 0xE0, 0xEF, 0x08, 0x00, 0xFF, 0xFF},
};

const UnicodeShiftTable kOneByte = {0, kClassOneByte, nullptr};
const UnicodeShiftTable kEuc = {0, kClassEuc, nullptr};
const UnicodeShiftTable kEucG3 = {0, kClassEucG3, nullptr};
const UnicodeShiftTable kEucPlane2 = {0, kClassEucPlane2, nullptr};
// The leading count bounds the cell loops, so it must change together with the array.
const UnicodeShiftTable kShiftJis = {4, kClassByCell, kShiftJisCells};
const UnicodeShiftTable kBig5 = {2, kClassByCell, kBig5Cells};
const UnicodeShiftTable kEucKana = {2, kClassByCell, kEucKanaCells};
const UnicodeShiftTable kUtf8 = {3, kClassByCell, kUtf8Cells};

/* Indexed by (table id AND 0x3F). */
const UnicodeShiftTable* const kShiftTables[64] = {
    &kOneByte, &kOneByte, &kOneByte, nullptr,     &kShiftJis,   nullptr,    &kOneByte, &kBig5,
    &kEuc,     nullptr,   &kOneByte, &kOneByte,   &kEuc,        nullptr,    &kOneByte, &kOneByte,
    &kOneByte, &kOneByte, &kOneByte, &kOneByte,   &kOneByte,    &kOneByte,  &kOneByte, &kOneByte,
    &kEuc,     &kEucPlane2, &kEuc,   &kEucKana,   &kEuc,        &kOneByte,  &kEucG3,   &kEuc,
    nullptr,   nullptr,   &kUtf8,    nullptr,     nullptr,      &kBig5,     nullptr,   &kOneByte,
    &kOneByte, &kOneByte, &kOneByte, &kOneByte,   &kOneByte,    &kOneByte,  &kOneByte, nullptr,
    nullptr,   nullptr,   nullptr,   nullptr,     nullptr,      nullptr,    nullptr,   nullptr,
    nullptr,   nullptr,   nullptr,   nullptr,     nullptr,      nullptr,    nullptr,   nullptr,
};

}  // namespace

namespace nls {

const UnicodeShiftTable* shiftTableForId(uint16_t tableId)
{
    return kShiftTables[tableId & 0x3F];
}

}  // namespace nls
