/*
 * Checks how the library opens dBASE tables, looks up and describes their columns and adds new
 * ones. A test writes a small table into a fresh folder, closes it and reopens it for reading as
 * the fixture's Table, so the checks see what reached the disk. Values are then read with
 * shapelib's own functions through the handle the library opened. Tables still being written are
 * local handles that the test closes itself; TearDown closes only Table.
 */
#include "shape/file_bytes.h"
#include "shape/shape.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace floodlib {

namespace {

struct TColumn {
    const char* Name;
    char Type; // dBASE type letter
    int Width;
    int Decimals;
};

// A table with the given columns and one record, written by shapelib itself.
std::string WriteTable(const std::string& base, const std::vector<TColumn>& columns) {
    DBFHandle table = DBFCreate(base.c_str());
    for (const TColumn& column : columns) {
        // The native call takes the dBASE letter itself, so a test can have F, D and M columns as
        // well.
        DBFAddNativeFieldType(table, column.Name, column.Type, column.Width, column.Decimals);
    }
    // Writing to record 0 is what creates the record, and it needs column 0 to exist already.
    DBFWriteNULLAttribute(table, 0, 0);
    DBFClose(table);
    return base;
}

class DBFTableTest : public testing::Test {
protected:
    // Also runs after a failed assertion, so a test that stops early still gives its table back.
    void TearDown() override {
        if (Table != nullptr) {
            DBFClose(Table);
        }
    }
    void Open(const std::string& base, const std::vector<TColumn>& columns) {
        Table = OpenTable(WriteTable(Folder + base, columns), "rb");
        ASSERT_NE(Table, nullptr);
    }
    std::string Folder = FreshTestFolder();
    DBFHandle Table = nullptr;
};

TEST_F(DBFTableTest, FindFieldComparesTheFirstTenCharactersWithoutCase) {
    Open("names", {{"WASSERSTAN", 'N', 10, 2},
                   {"topo", 'N', 10, 2},
                   {"TOPO", 'N', 10, 2},
                   {"ZZ", 'N', 10, 2},
                   {"H\xf6he", 'N', 10, 2}});
    struct TLookup {
        const char* Name;
        int Column;
    };
    // WASSERSTAND finds column 0 because only ten characters count, but WASSERSTA, with nine, is
    // no match: a shorter name must be equal, not just a prefix. Of topo and TOPO the first column
    // wins. Case is ignored for ASCII letters only, so the bytes f6 and d6 stay different.
    const TLookup lookups[] = {
        {"WASSERSTAN", 0}, {"WASSERSTAND", 0}, {"wasserstandXYZ", 0},
        {"Topo", 1},       {"TOPO", 1},        {"Z", -1},
        {"ZZ", 3},         {"zz", 3},          {"H\xf6he", 4},
        {"H\xd6HE", -1},   {"Hoehe", -1},      {"", -1},
        {"WASSERSTA", -1},
    };
    for (const TLookup& lookup : lookups) {
        EXPECT_EQ(FindColumn(Table, lookup.Name), lookup.Column) << lookup.Name;
    }
}

TEST_F(DBFTableTest, FieldTypesCallEveryNumericColumnWithoutDecimalsInteger) {
    const std::vector<TColumn> columns = {
        {"N5", 'N', 5, 0},    {"N10", 'N', 10, 0},   {"N19", 'N', 19, 0},  {"N10D2", 'N', 10, 2},
        {"F12", 'F', 12, 0},  {"F12D3", 'F', 12, 3}, {"DATUM", 'D', 8, 0}, {"FLAG", 'L', 1, 0},
        {"TEXT", 'C', 20, 0}, {"MEMO", 'M', 10, 0}};
    // Decimals decide between integer and double for N and F alike: F12 is an integer, F12D3 a
    // double. A date counts as an integer and a memo as text.
    const TFieldType expected[] = {
        TFieldType::FTInteger, TFieldType::FTInteger, TFieldType::FTInteger, TFieldType::FTDouble,
        TFieldType::FTInteger, TFieldType::FTDouble,  TFieldType::FTInteger, TFieldType::FTLogical,
        TFieldType::FTString,  TFieldType::FTString};
    Open("types", columns);
    for (size_t column = 0; column < columns.size(); column++) {
        char name[12] = "";
        int width = -1;
        int decimals = -1;
        EXPECT_EQ(GetColumnType(Table, static_cast<int>(column), name, &width, &decimals),
                  expected[column])
            << columns[column].Name;
        EXPECT_STREQ(name, columns[column].Name);
        EXPECT_EQ(width, columns[column].Width) << columns[column].Name;
        EXPECT_EQ(decimals, columns[column].Decimals) << columns[column].Name;
    }
    // Ten columns end at index 9, so 10 and -1 are both out of range; the out pointers may be
    // null.
    EXPECT_EQ(GetColumnType(Table, 10, nullptr, nullptr, nullptr), TFieldType::FTInvalid);
    EXPECT_EQ(GetColumnType(Table, -1, nullptr, nullptr, nullptr), TFieldType::FTInvalid);
    EXPECT_EQ(static_cast<int>(TFieldType::FTInvalid), 4);
}

TEST_F(DBFTableTest, ColumnNamesLoseTheirTrailingBlanks) {
    std::string base = WriteTable(Folder + "blanks", {{"AB", 'N', 5, 0}, {"CD", 'C', 5, 0}});
    // Pad the first name with blanks where shapelib writes zero bytes.
    for (long offset = 32 + 2; offset < 32 + 10; offset++) {
        // The header takes 32 bytes and the first column's name starts right after it: AB stands
        // at 32 and 33, and offsets 34 to 41 turn into blanks.
        PatchByte(base + ".dbf", offset, ' ');
    }
    Table = OpenTable(base, "rb");
    ASSERT_NE(Table, nullptr);
    char name[12] = "";
    GetColumnType(Table, 0, name, nullptr, nullptr);
    EXPECT_STREQ(name, "AB");
    EXPECT_EQ(FindColumn(Table, "ab"), 0);
}

TEST_F(DBFTableTest, AttributesReadWithoutTheirSurroundingBlanks) {
    DBFHandle table = CreateTable(Folder + "values");
    ASSERT_NE(table, nullptr);
    AddColumn(table, "TYP", TFieldType::FTString, 12, 0);
    AddColumn(table, "HOEHE", TFieldType::FTDouble, 10, 2);
    DBFWriteStringAttribute(table, 0, 0, "   Damm   ");
    // Column 1 of record 0 is never written: shapelib leaves it blank.
    DBFWriteStringAttribute(table, 1, 0, "Rohr 1");
    // Stored as text with two decimals, so it reads back as -12.35.
    DBFWriteDoubleAttribute(table, 1, 1, -12.345);
    DBFClose(table);

    Table = OpenTable(Folder + "values.shp", "rb");
    ASSERT_NE(Table, nullptr);
    EXPECT_STREQ(DBFReadStringAttribute(Table, 0, 0), "Damm");
    EXPECT_EQ(DBFReadDoubleAttribute(Table, 0, 1), 0.0);
    EXPECT_STREQ(DBFReadStringAttribute(Table, 1, 0), "Rohr 1");
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(Table, 1, 1), -12.35);
    // A missing record gives null for text, while a missing column gives 0.0 for a number, the
    // same as the blank field above.
    EXPECT_EQ(DBFReadStringAttribute(Table, 2, 0), nullptr);
    EXPECT_EQ(DBFReadDoubleAttribute(Table, 0, 5), 0.0);
}

TEST_F(DBFTableTest, AddFieldRefusesWhatATableCannotHold) {
    DBFHandle table = CreateTable(Folder + "fields");
    ASSERT_NE(table, nullptr);
    struct TAdd {
        const char* Name;
        TFieldType Type;
        int Width;
        int Decimals;
        int Result;
    };
    // Result is the index of the new column or -1. Refused are decimals on integer or text
    // columns, a width of 0 and the invalid type. Refusals use up no index, so the last entry
    // becomes column 2.
    const TAdd adds[] = {
        {"ID", TFieldType::FTInteger, 10, 0, 0},
        {"DIFF", TFieldType::FTDouble, 12, 4, 1},
        {"INTDEC", TFieldType::FTInteger, 10, 2, -1},
        {"TEXTDEC", TFieldType::FTString, 10, 2, -1},
        {"NARROW", TFieldType::FTDouble, 0, 0, -1},
        {"BAD", TFieldType::FTInvalid, 10, 0, -1},
        {"WASSERSTANDXX", TFieldType::FTDouble, 10, 2, 2},
    };
    for (const TAdd& add : adds) {
        EXPECT_EQ(AddColumn(table, add.Name, add.Type, add.Width, add.Decimals), add.Result)
            << add.Name;
    }
    // The first record fixes the row layout; from here on AddColumn has to refuse even a valid
    // column.
    DBFWriteIntegerAttribute(table, 0, 0, 7);
    EXPECT_EQ(AddColumn(table, "LATE", TFieldType::FTDouble, 10, 2), -1);
    DBFClose(table);

    Table = OpenTable(Folder + "fields", "rb");
    ASSERT_NE(Table, nullptr);
    EXPECT_EQ(DBFGetFieldCount(Table), 3);
    char name[12] = "";
    EXPECT_EQ(GetColumnType(Table, 0, name, nullptr, nullptr), TFieldType::FTInteger);
    EXPECT_EQ(GetColumnType(Table, 2, name, nullptr, nullptr), TFieldType::FTDouble);
    EXPECT_STREQ(name, "WASSERSTAN");
    EXPECT_EQ(DBFReadDoubleAttribute(Table, 0, 0), 7.0);
}

} // namespace

} // namespace floodlib
