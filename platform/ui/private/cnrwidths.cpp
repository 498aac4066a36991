/*
 * Measures cell texts in pixels and counts, for each column, how many rows have each width, so the
 * widest is known without going through the rows. Texts of digits may be summed from stored
 * advances; others go through a cache of measured widths. The counts don't know which row they
 * came from, so a row must be taken back with the same widths it was added with.
 */
#include "platform/ui/private/cnrwidths.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "platform/ui/private/qtconv.h"

QString iui::shownText(const IString& text) {
  QString s = toQString(text);
  s.replace(QLatin1Char('\n'), QLatin1Char(' '));
  s.replace(QLatin1Char('\r'), QLatin1Char(' '));
  return s;
}

void ICnrColumnWidths::clear(std::size_t columns) { columns_.assign(columns, {}); }

void ICnrColumnWidths::add(const ICnrRowWidths& widths) {
  if (widths.size() > columns_.size()) columns_.resize(widths.size());
  for (std::size_t i = 0; i < widths.size(); ++i) {
    Column& column = columns_[i];
    std::size_t width = std::size_t(std::max(widths[i], 0));
    if (width >= column.rows.size()) column.rows.resize(width + 1, 0);
    ++column.rows[width];
    column.widest = std::max(column.widest, int(width));
  }
}

void ICnrColumnWidths::remove(const ICnrRowWidths& widths) {
  for (std::size_t i = 0; i < widths.size() && i < columns_.size(); ++i) {
    Column& column = columns_[i];
    std::size_t width = std::size_t(std::max(widths[i], 0));
    if (width >= column.rows.size() || column.rows[width] == 0) continue;
    --column.rows[width];
    // With rows at 40 and 25, taking back the 40 steps down over empty counts to 25; with no row
    // left it stops at 0.
    if (int(width) == column.widest)
      while (column.widest > 0 && column.rows[std::size_t(column.widest)] == 0) --column.widest;
  }
}

int ICnrColumnWidths::widest(std::size_t column) const {
  return column < columns_.size() ? columns_[column].widest : 0;
}

ICnrTextMeasure::ICnrTextMeasure(const QFont& font, int textMargin) : metrics_(font), margin_(textMargin) {
  QFontMetricsF exact(font);
  for (int d = 0; d < 10; ++d) digits_[d] = exact.horizontalAdvance(QChar(u'0' + d));
  for (int a = 0; a < 10 && plainDigits_; ++a)
    for (int b = 0; b < 10 && plainDigits_; ++b) {
      QString pair = QString(QChar(u'0' + a)) + QChar(u'0' + b);
      // The first pair whose advance differs from its digits' sum, by kerning for instance, ends
      // both loops and turns the shortcut off for this font.
      plainDigits_ = std::abs(exact.horizontalAdvance(pair) - (digits_[a] + digits_[b])) < 1.0 / 128;
    }
}

int ICnrTextMeasure::cellWidth(const IString& text) {
  std::string_view bytes = text.view();
  if (plainDigits_ && !bytes.empty()) {
    qreal sum = 0;
    bool digits = true;
    for (char c : bytes) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      sum += digits_[c - '0'];
    }
    // Rounded once, at the end: three digits of 7.4 give 22, where rounding each would give 21.
    if (digits) return qRound(sum) + margin_;
  }
  QString shown = iui::shownText(text);
  auto found = known_.constFind(shown);
  if (found != known_.constEnd()) return *found + margin_;
  // The texts of a container change (a details list is refilled on every
  // move of the cursor), so the texts kept are forgotten now and then.
  if (known_.size() >= 4096) known_.clear();
  int width = metrics_.horizontalAdvance(shown);
  // Kept without the margin, which is added on each return.
  known_.insert(shown, width);
  return width + margin_;
}
