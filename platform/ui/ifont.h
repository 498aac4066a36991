#pragma once
// IFont: a font of the window layer, named by its face and point size. The
// face "Helv" stands for the host's Helvetica-like sans font.

#include "platform/base/istring.h"

class IWindow;

class IFont {
public:
  // The current font of the window; without a window, the system default.
  explicit IFont(const IWindow* window = nullptr);
  IFont(const IString& face, ULONG pointSize, bool vectorOnly = false, bool nonPropOnly = false);

  const IString& name() const { return face_; }
  const IString& face() const { return face_; }
  ULONG pointSize() const { return pointSize_; }
  bool isBold() const { return bold_; }
  bool isItalic() const { return italic_; }
  // Restrictions that a font selection honours (scalable fonts only,
  // fixed-pitch fonts only).
  bool isVectorOnly() const { return vectorOnly_; }
  bool isNonPropOnly() const { return nonPropOnly_; }
  bool isNonProportionalOnly() const { return nonPropOnly_; }

  IFont& setName(const IString& face) { face_ = face; return *this; }
  IFont& setPointSize(ULONG points) { pointSize_ = points; return *this; }
  IFont& setBold(bool bold = true) { bold_ = bold; return *this; }
  IFont& setItalic(bool italic = true) { italic_ = italic; return *this; }
  IFont& setVectorOnly(bool only = true) { vectorOnly_ = only; return *this; }
  IFont& setNonPropOnly(bool only = true) { nonPropOnly_ = only; return *this; }

  // The host family that the face stands for ("Helv" gives "DejaVu Sans").
  static IString hostFamily(const IString& face);

  // Same face, size and style; the restrictions do not count.
  friend bool operator==(const IFont& a, const IFont& b) {
    return a.face_ == b.face_ && a.pointSize_ == b.pointSize_ && a.bold_ == b.bold_ && a.italic_ == b.italic_;
  }

private:
  IString face_;
  ULONG pointSize_ = 0;
  bool bold_ = false;
  bool italic_ = false;
  bool vectorOnly_ = false;
  bool nonPropOnly_ = false;
};
