#pragma once

#include <QDate>
#include <QString>

class TVSTree;
class TreeNode;

// The selection and the order of the meter readings grid, without the window.

// The condition of the organization's readings: of one meter type (key 0: every type) submitted
// on or after `after` (a null date: any time).
QString ReadingsCondition(const QString& orgINN, int typeKey, const QDate& after);

// Order of two rows of a table grid by a column: numbers as numbers, dates as dates, other values
// as texts (locale-aware); empty values first. Negative, 0 or positive.
int CompareTableCells(const TVSTree* tree, const TreeNode& a, const TreeNode& b, int column);
