/*
 * Small value types for positions, extents and boxes, usable in constant expressions. Points and
 * sizes share one base that holds two numbers, so the component-wise minimum and maximum of that
 * base give a plain pair that converts implicitly back to either type. A rectangle stores its two
 * extreme corners, sorted on construction, and works out width, height and size from them on
 * request.
 */
#pragma once
// Points, sizes and rectangles of the window layer. Coordinates have their
// origin at the lower-left corner of the parent window (the desktop for
// frames) and y grows upward; the layer converts to the drawing system's
// top-left coordinates where it meets it.

#include <algorithm>

#include "platform/base/types.h"

class IPair {
public:
  constexpr IPair() = default;
  constexpr IPair(LONG first, LONG second) : first_(first), second_(second) {}
  constexpr LONG coord1() const { return first_; }
  constexpr LONG coord2() const { return second_; }
  // Works on each coordinate by itself, so the result can differ from both operands: (3, 9) and
  // (5, 2) give (3, 2).
  constexpr IPair minimum(const IPair& other) const {
    return IPair(std::min(first_, other.first_), std::min(second_, other.second_));
  }
  constexpr IPair maximum(const IPair& other) const {
    return IPair(std::max(first_, other.first_), std::max(second_, other.second_));
  }
  friend constexpr bool operator==(const IPair&, const IPair&) = default;

protected:
  LONG first_ = 0;
  LONG second_ = 0;
};

class IPoint : public IPair {
public:
  constexpr IPoint() = default;
  constexpr IPoint(LONG x, LONG y) : IPair(x, y) {}
  // Implicit on purpose of use: the pair returned by minimum() or maximum() can be assigned
  // straight to a point.
  constexpr IPoint(const IPair& pair) : IPair(pair) {}
  constexpr LONG x() const { return first_; }
  constexpr LONG y() const { return second_; }
  constexpr IPoint& setX(LONG x) { first_ = x; return *this; }
  constexpr IPoint& setY(LONG y) { second_ = y; return *this; }
  friend constexpr bool operator==(const IPoint&, const IPoint&) = default;
};

class ISize : public IPair {
public:
  constexpr ISize() = default;
  constexpr ISize(LONG width, LONG height) : IPair(width, height) {}
  constexpr ISize(const IPair& pair) : IPair(pair) {}
  constexpr LONG width() const { return first_; }
  constexpr LONG height() const { return second_; }
  constexpr ISize& setWidth(LONG width) { first_ = width; return *this; }
  constexpr ISize& setHeight(LONG height) { second_ = height; return *this; }
  friend constexpr bool operator==(const ISize&, const ISize&) = default;
};

class IRectangle {
public:
  constexpr IRectangle() = default;
  // Takes two opposite corners in either order: (10, 8, 2, 3) is stored as 2, 3, 10, 8.
  constexpr IRectangle(LONG minX, LONG minY, LONG maxX, LONG maxY)
      : minX_(std::min(minX, maxX)), minY_(std::min(minY, maxY)),
        maxX_(std::max(minX, maxX)), maxY_(std::max(minY, maxY)) {}
  constexpr IRectangle(const IPoint& a, const IPoint& b) : IRectangle(a.x(), a.y(), b.x(), b.y()) {}
  // A negative extent reaches back from the origin: origin (10, 10) with size (-4, 5) covers x 6
  // to 10 and y 10 to 15.
  constexpr IRectangle(const IPoint& origin, const ISize& size)
      : IRectangle(origin.x(), origin.y(), origin.x() + size.width(), origin.y() + size.height()) {}

  constexpr LONG minX() const { return minX_; }
  constexpr LONG minY() const { return minY_; }
  constexpr LONG maxX() const { return maxX_; }
  constexpr LONG maxY() const { return maxY_; }
  constexpr LONG left() const { return minX_; }
  constexpr LONG bottom() const { return minY_; }
  constexpr LONG right() const { return maxX_; }
  constexpr LONG top() const { return maxY_; }
  constexpr LONG width() const { return maxX_ - minX_; }
  constexpr LONG height() const { return maxY_ - minY_; }
  constexpr IPoint bottomLeft() const { return IPoint(minX_, minY_); }
  constexpr IPoint minXMinY() const { return IPoint(minX_, minY_); }
  constexpr IPoint topRight() const { return IPoint(maxX_, maxY_); }
  constexpr IPoint maxXMaxY() const { return IPoint(maxX_, maxY_); }
  constexpr ISize size() const { return ISize(width(), height()); }
  constexpr bool isEmpty() const { return width() == 0 || height() == 0; }
  // The lower and left edges belong to the rectangle, the upper and right ones do not: 0, 0, 10,
  // 10 contains (9, 9) but not (10, 10). An empty rectangle contains no point.
  constexpr bool contains(const IPoint& p) const {
    return p.x() >= minX_ && p.x() < maxX_ && p.y() >= minY_ && p.y() < maxY_;
  }
  constexpr IRectangle& moveTo(const IPoint& p) {
    // Read before the corners change, because both are derived from them.
    LONG w = width(), h = height();
    minX_ = p.x(); minY_ = p.y(); maxX_ = minX_ + w; maxY_ = minY_ + h;
    return *this;
  }
  // Keeps the lower-left corner. The size must not be negative, since the corners are not sorted
  // again here.
  constexpr IRectangle& sizeTo(const ISize& s) {
    maxX_ = minX_ + s.width(); maxY_ = minY_ + s.height();
    return *this;
  }
  friend constexpr bool operator==(const IRectangle&, const IRectangle&) = default;

private:
  LONG minX_ = 0;
  LONG minY_ = 0;
  LONG maxX_ = 0;
  LONG maxY_ = 0;
};
