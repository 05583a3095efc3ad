#pragma once
// A text grid addressed as the device windows address theirs: cell (column,
// row), with the leading fixed rows holding the headers and taking no
// selection. Qt's own headers stay hidden.
#include <QTableWidget>

#include <string>

QTableWidget* NewStringGrid(QWidget* parent, int columns, int rows, int fixedRows);
// Sets the row count; new rows get empty cells, fixed rows stay fixed.
void SetGridRows(QTableWidget* grid, int rows);
void SetCell(QTableWidget* grid, int column, int row, const std::string& text);
std::string Cell(const QTableWidget* grid, int column, int row);
// The selected row counted from the first data row; -1 without one.
int SelectedDataRow(const QTableWidget* grid);
// Selects data row r (counted from 0); nothing for one outside the grid.
void SelectDataRow(QTableWidget* grid, int r);
// The grid's height follows its rows, so all of them show.
void FitGridHeight(QTableWidget* grid);
