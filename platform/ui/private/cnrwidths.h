#pragma once
// The widths of a container's columns. Every column is as wide as the widest
// text that one of its shown rows holds, so that no text is cut and the
// horizontal scroll bar reaches the end of the longest one. Each row is
// measured once, when it comes into view (again only when its text or the
// font changes), and its widths are kept as counts per width: showing or
// hiding a row costs one count, and the widest width is kept, looked for
// again among the counts only when its last row goes.

#include <QFontMetrics>
#include <QHash>
#include <QString>
#include <cstddef>
#include <vector>

#include "platform/base/istring.h"
#include "platform/ui/private/cnritem.h"

namespace iui {

// The text that a row shows for a text of the container: a report line may
// begin with a line break, which a row shows as a blank.
QString shownText(const IString& text);

}  // namespace iui

class ICnrColumnWidths {
public:
  // Forgets every row, keeping room for that many columns.
  void clear(std::size_t columns);

  // Counts the widths of one row (one per column), or takes them back.
  void add(const ICnrRowWidths& widths);
  void remove(const ICnrRowWidths& widths);

  // The widest width counted in the column; 0 when no row is counted.
  int widest(std::size_t column) const;

private:
  // Per column: how many rows have each width (by width in pixels), and the
  // widest width with a row.
  struct Column {
    std::vector<int> rows;
    int widest = 0;
  };
  std::vector<Column> columns_;
};

// What a text needs in a cell of a view: its advance in the view's font and
// the margins that the style keeps on either side of a cell's text. Shaping a
// text is dear, and a container measures thousands, so texts met before are
// looked up, and a text of digits alone (the process ids) is added up from
// its digits' advances where the font sets digits side by side unchanged, as
// a pass over every pair of digits shows once per font.
class ICnrTextMeasure {
public:
  ICnrTextMeasure(const QFont& font, int textMargin);
  // The width of a cell that shows the text (as shownText shows it).
  int cellWidth(const IString& text);

private:
  QFontMetrics metrics_;
  int margin_;
  bool plainDigits_ = true;
  qreal digits_[10] = {};
  QHash<QString, int> known_;
};
