#pragma once
// Tables for the model tests: built from small XML texts, drawn back as a letter map of
// which positions share a cell ("AAB|AAC" = one cell over two rows and columns, then two
// single cells), and a table view that records what the commands report.
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

#include "components/table/UTableDaos.h"
#include "editor/canvas/UWireTableInterface.h"
#include "support/QtPrinters.h"

namespace tabletest {

// The component model (fonts, defaults) and the English texts, once per process.
void EnsureTableEnvironment();

struct TCellSpec {
    int Top, Bottom, Left, Right;
    const char* Text = "";
};

// A stored table: rows of the given heights, columns of the given widths, the listed cells
// (the other positions get empty cells on reading).
QString TableXml(std::initializer_list<int> AHeights, std::initializer_list<int> AWidths,
                 std::initializer_list<TCellSpec> ACells);
// A facade read from such a text.
std::unique_ptr<TDataDaoFacade> LoadTable(const QString& AXml);
// A letter per distinct cell, in the order first met; rows separated by "|".
QString Shape(const TDataDaoFacade& AFacade);
// Every position's text, "," between positions and "|" between rows.
QString Texts(const TDataDaoFacade& AFacade);
// Bounds as "left,top,right,bottom".
QString BoundsText(const TIndexRect& ABounds);

class RecordingTable : public ITable {
public:
    QStringList Calls;
    void TableAreaChanged() override { Calls << QStringLiteral("TableAreaChanged"); }
    void MatrixChanged() override { Calls << QStringLiteral("MatrixChanged"); }
    void RefreshSelect() override { Calls << QStringLiteral("RefreshSelect"); }
    void ClearSelect() override { Calls << QStringLiteral("ClearSelect"); }
    void PropertyChanged(const QString& AName) override { Calls << QStringLiteral("PropertyChanged:") + AName; }
};

class TableTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureTableEnvironment(); }
};

// A new 3 by 3 table for each test.
class NewTableTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        table = std::make_unique<TDataDaoFacade>();
    }
    TCellWrapper* Cell(int r, int c) const { return table->GetCell(r, c); }
    std::unique_ptr<TDataDaoFacade> table;
};

} // namespace tabletest
