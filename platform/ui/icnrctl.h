#pragma once
// ICnrCtl: the container control. A container holds objects (ICnrObj) in an
// order and a parent structure of its own; the same object may be held by
// several containers. It shows them in tree-text view (the icon texts as a
// tree) or in details view (one row per top-level object, its columns'
// texts).
//
// Every change, whether the program or the user makes it (cursor, selection,
// in-use emphasis, expansion and collapse, scrolling, font, colour), reaches
// the container's handlers before the call that made it returns; a call that
// changes nothing reports nothing. Removing an object never deletes it, and
// removing one that the container does not hold does nothing.
//
// Rows in both views have one fixed height, so that rows of two containers
// with the same font stand level: a tree-text row is the font's line height
// plus 10 pixels (room for the expander), a details row the line height plus
// the line spacing. The heading area (column headings, or the title area of
// the tree-text view) is the line height plus 8 pixels. Both views keep a
// horizontal scroll bar, so equal containers have equal viewports.
//
// No text is cut short or elided: every column is as wide as the widest text
// of the rows that the view shows (in tree-text view with the row's
// indentation), and at least as wide as its heading; the last column reaches
// the viewport's right edge at least, and the horizontal scroll bar covers
// what lies beyond it. The widths follow rows that are added, removed,
// expanded into view, collapsed or hidden, a refreshed object's new texts,
// and a new font, without redrawing every row. A column given a display
// width keeps that width.

#include <memory>
#include <vector>

#include "platform/ui/icnrcol.h"
#include "platform/ui/icnrobj.h"
#include "platform/ui/iwindow.h"

class ICnrModel;
class ICnrRowWidths;
class ICnrViewGlue;
class QTreeView;
struct ICnrQt;

class ICnrCtl : public IWindow {
public:
  // Styles and attributes are bit masks: singleSelection (the default) or
  // multipleSelection; the view shown first, treeTextView or detailsView.
  enum StyleBits : ULONG { singleSelection = 0x1, multipleSelection = 0x2, visible = 0x80000000u };
  enum AttributeBits : ULONG { treeTextView = 0x1, detailsView = 0x2 };
  class Style {
  public:
    constexpr Style(ULONG bits = 0) : bits_(bits) {}
    constexpr ULONG asUnsignedLong() const { return bits_; }
    friend constexpr bool operator==(const Style&, const Style&) = default;

  private:
    ULONG bits_;
  };
  class Attribute {
  public:
    constexpr Attribute(ULONG bits = 0) : bits_(bits) {}
    constexpr ULONG asUnsignedLong() const { return bits_; }
    friend constexpr bool operator==(const Attribute&, const Attribute&) = default;

  private:
    ULONG bits_;
  };
  static Style defaultStyle() { return Style(singleSelection | visible); }
  static Attribute defaultAttribute() { return Attribute(treeTextView); }

  enum ColorArea { foreground, background, highlightForeground, highlightBackground };

  // Walks objects of a container: all of them (depth first, an object before
  // its children), the children of an object, all descendants of an object
  // (depth first), or the selected objects in item order. The cursor keeps
  // its current object; it stays valid while its container does not change.
  class ObjectCursor {
  public:
    enum Kind { allObjects, childrenOf, descendentsOf, selectedObjects };
    explicit ObjectCursor(const ICnrCtl& container);
    ObjectCursor(const ICnrCtl& container, Kind kind, const ICnrObj* object = nullptr);
    // The children of `parent` (of the top level when none), or with
    // immediateChildrenOnly false all its descendants.
    ObjectCursor(const ICnrCtl& container, const ICnrObj* parent, bool immediateChildrenOnly = true);

    bool setToFirst();
    bool setToNext();
    bool isValid() const { return current_ != nullptr; }
    void invalidate() { current_ = nullptr; }
    ICnrObj* current() const { return current_; }
    const ICnrCtl& container() const { return *container_; }
    Kind kind() const { return kind_; }

  private:
    friend class ICnrCtl;
    ICnrObj* firstFrom(const ICnrItem* item) const;
    ICnrObj* nextAfter(const ICnrItem* item, bool skipChildren) const;
    const ICnrCtl* container_;
    Kind kind_;
    const ICnrObj* scope_;
    ICnrObj* current_ = nullptr;
  };

  // Walks the objects (all, depth first) whose icon text or column texts
  // contain a text.
  class TextCursor {
  public:
    TextCursor(const ICnrCtl& container, const IString& text, bool caseSensitive = true);
    bool setToFirst();
    bool setToNext();
    bool isValid() const { return cursor_.isValid(); }
    void invalidate() { cursor_.invalidate(); }
    ICnrObj* current() const { return cursor_.current(); }

  private:
    friend class ICnrCtl;
    bool matches(const ICnrObj* object) const;
    bool advance();
    ObjectCursor cursor_;
    IString text_;
    bool caseSensitive_;
  };

  // Walks the columns of a container in their order.
  class ColumnCursor {
  public:
    explicit ColumnCursor(const ICnrCtl& container);
    bool setToFirst();
    bool setToNext();
    bool isValid() const;
    void invalidate() { index_ = npos; }
    IContainerColumn* current() const;

  private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    const ICnrCtl* container_;
    std::size_t index_ = npos;
  };

  ICnrCtl(ULONG id, IWindow* parent, IWindow* owner, const IRectangle& rectangle = IRectangle(),
          const Style& style = defaultStyle(), const Attribute& attribute = defaultAttribute());
  // Deletes the objects (and columns) it still holds if told to, else takes
  // them out.
  ~ICnrCtl() override;

  // Objects. addObject appends: the last top-level object, or the last child
  // of the parent. addObjectAfter inserts directly after `after` among the
  // parent's children (the top level when none); with no `after`, as the
  // first. Adding an object the container holds already, one that was not
  // made with new, or below a parent it does not hold raises
  // IInvalidRequest.
  virtual ICnrCtl& addObject(const ICnrObj* newObject, ICnrObj* parent = nullptr);
  virtual ICnrCtl& addObjectAfter(const ICnrObj* newObject, const ICnrObj* after, ICnrObj* parent = nullptr);
  // Takes the object out, with its descendants; with fromAll, out of every
  // container that holds it, through each one's removeObject (flag false).
  virtual ICnrCtl& removeObject(ICnrObj* object, bool fromAll = false);
  // Takes the cursor's object out (through removeObject) and moves the cursor
  // on to the object that followed it (invalid when none did).
  virtual ICnrCtl& removeObjectAt(ObjectCursor& cursor);
  virtual ICnrCtl& removeObjectAt(TextCursor& cursor);
  // In tree-text view, only the first selected object (item order); in
  // details view every selected object. Through removeObject.
  virtual ICnrCtl& removeSelectedObjects();
  // Takes every object out; deletes none.
  virtual ICnrCtl& removeAllObjects();
  // Takes every object out and deletes those held by no container then.
  ICnrCtl& deleteAllObjects();

  bool containsObject(const ICnrObj* object) const;
  // The object's parent in this container (none at the top level). An object
  // that the container does not hold raises IInvalidRequest.
  ICnrObj* parentObject(const ICnrObj* object) const;
  ULONG objectCount() const;
  ULONG childCount(const ICnrObj* parent = nullptr) const;
  // The last child of the object (of the top level when none); none when it
  // has no children here.
  ICnrObj* lastChild(const ICnrObj* parent = nullptr) const;
  ICnrObj* objectAt(const ObjectCursor& cursor) const { return cursor.current(); }
  ICnrObj* objectAt(const TextCursor& cursor) const { return cursor.current(); }
  // All descendants of the object in this container, depth first.
  std::vector<ICnrObj*> descendentsOf(ICnrObj* object) const;
  // Objects in the order the view shows them: depth first, children only of
  // expanded objects in tree-text view, the top level in details view.
  std::vector<ICnrObj*> shownObjects() const;

  // Emphasis. Selection and in-use belong to the object; the cursor is the
  // container's. With single selection, selecting an object deselects every
  // other object of each container that holds it, shown or not (each
  // reported); through a container with multiple selection it deselects
  // nothing. A cursor move reports
  // the object that lost the cursor, then the one that gained it. Asking
  // about an object the container does not hold raises IInvalidRequest.
  ICnrCtl& setSelected(ICnrObj* object, bool select = true);
  ICnrCtl& removeSelected(ICnrObj* object) { return setSelected(object, false); }
  bool isSelected(const ICnrObj* object) const;
  ICnrCtl& setInUse(ICnrObj* object, bool inUse = true);
  ICnrCtl& removeInUse(ICnrObj* object) { return setInUse(object, false); }
  bool isInUse(const ICnrObj* object) const;
  ICnrCtl& setCursor(ICnrObj* object);
  bool isCursored(const ICnrObj* object) const;
  ICnrObj* cursoredObject() const { return cursored_; }

  // Expansion belongs to the object: expanding it through one container
  // expands it in all. Each change is reported by the container it was asked
  // of; expandTree and collapseTree report every object they change,
  // parents before their children. A collapse that hides the row under a
  // container's cursor first moves that cursor to the collapsed row (a
  // cursor move, reported by that container).
  ICnrCtl& expand(ICnrObj* object);
  ICnrCtl& collapse(ICnrObj* object);
  bool isExpanded(const ICnrObj* object) const;
  bool isCollapsed(const ICnrObj* object) const { return !isExpanded(object); }
  ICnrCtl& expandTree();
  ICnrCtl& collapseTree();

  // Hides or shows an object's row in this container; it keeps its place,
  // and nothing scrolls.
  ICnrCtl& showObject(ICnrObj* object, bool show = true);
  ICnrCtl& hideObject(ICnrObj* object) { return showObject(object, false); }
  bool isObjectShown(const ICnrObj* object) const;

  // Scrolling, in pixels; each scroll that moves the view is reported.
  // scrollToObject scrolls vertically, as little as shows the object's row.
  ICnrCtl& scrollVertically(LONG pixels);
  ICnrCtl& scrollHorizontally(LONG pixels);
  ICnrCtl& scrollToObject(const ICnrObj* object);
  LONG verticalScrollPosition() const;

  // Views and their look.
  ICnrCtl& showTreeTextView();
  ICnrCtl& showDetailsView();
  bool isTreeTextView() const { return treeView_; }
  bool isDetailsView() const { return !treeView_; }
  ICnrCtl& showTitle(bool show = true);
  ICnrCtl& hideTitle() { return showTitle(false); }
  bool isTitleVisible() const { return titleShown_; }
  ICnrCtl& setTitle(const IString& title);
  const IString& title() const { return title_; }
  ICnrCtl& setLineSpacing(LONG pixels);
  LONG lineSpacing() const { return lineSpacing_; }
  // The height of every row and of the heading area, in pixels.
  LONG rowHeight() const;
  LONG headingHeight() const;

  // Columns. addColumn appends, or inserts after `after`; the container
  // takes the column (deleted on close when told to).
  ICnrCtl& addColumn(const IContainerColumn* column, const IContainerColumn* after = nullptr);
  ICnrCtl& removeColumn(IContainerColumn* column);
  ULONG columnCount() const { return ULONG(columns_.size()); }
  const std::vector<IContainerColumn*>& columns() const { return columns_; }

  // Drawing. setRefreshOff suspends drawing until setRefreshOn; changes made
  // meanwhile are shown at once then.
  ICnrCtl& setRefreshOff();
  ICnrCtl& setRefreshOn(bool refresh = true);
  ICnrCtl& refresh(bool immediate);
  IWindow& refresh(RefreshType type = paintAll) override;
  IWindow& disableUpdate() override;
  IWindow& enableUpdate(bool enable = true) override;

  // Colours of the container's areas; the background is the views'.
  using IWindow::color;
  using IWindow::setColor;
  IColor color(ColorArea area) const;
  ICnrCtl& setColor(ColorArea area, const IColor& color);

  ICnrCtl& setDeleteObjectsOnClose(bool destroy = true) { deleteObjectsOnClose_ = destroy; return *this; }
  ICnrCtl& setDeleteColumnsOnClose(bool destroy = true) { deleteColumnsOnClose_ = destroy; return *this; }
  bool willDeleteObjectsOnClose() const { return deleteObjectsOnClose_; }
  bool willDeleteColumnsOnClose() const { return deleteColumnsOnClose_; }

  bool isSingleSelection() const { return !(style_.asUnsignedLong() & multipleSelection); }

  // In-place editing. The user edits a row's icon text in tree-text view,
  // or its text in a column whose data update is switched on in details
  // view: F2 on the cursored row, or a click on the cursored, selected row
  // that no second click makes a double click. The container reports
  // CN_BEGINEDIT, CN_REALLOCPSZ for a changed text and CN_ENDEDIT (ICnrEditEvent);
  // it stores the text only when a handler consumes CN_REALLOCPSZ, so that
  // the row shows its own text again otherwise.
  bool isEditable(int column) const;

protected:
  void applyFont(const IFont& font) override;
  IColor queryColor(IWindow::ColorArea area) const override;
  void applyColor(IWindow::ColorArea area, const IColor& color) override;

private:
  friend class ICnrObj;
  friend class IContainerColumn;
  friend class ICnrModel;
  friend class ICnrViewGlue;
  friend class ICnrView;

  ICnrItem* itemOf(const ICnrObj* object) const;
  ICnrItem* requireItem(const ICnrObj* object, const char* operation) const;
  void insertItem(ICnrObj* object, ICnrItem* parent, ICnrItem* after, bool atEnd);
  void detachSubtree(ICnrItem* item);
  void notify(IEvent& event);
  void reportEmphasis(ICnrObj* object, ULONG attribute);
  void setExpanded(ICnrObj* object, bool expanded);
  // Whether the view shows the item: in tree-text view every ancestor is
  // expanded and shown; in details view it stands at the top level.
  bool isItemShown(const ICnrItem* item) const;
  // Moves the cursor to the object when it stood on a descendant of it and
  // the object is shown.
  void cursorToCollapsed(ICnrObj* object);
  // The column of a view column (none in tree-text view, which edits the
  // icon text); the edit's notifications.
  IContainerColumn* editedColumn(int column) const;
  void reportEdit(USHORT notification, ICnrItem* item, int column);
  bool storeEditedText(ICnrItem* item, int column, const IString& text);
  void beginBatch();
  void endBatch();
  void openReset();
  void flushBatch();
  void restoreViewState();
  void syncExpansion(ICnrItem* item);
  void syncCurrent();
  void configureView();
  void updateHeading();
  QTreeView* view() const;
  ICnrViewGlue* glue() const;
  void closeContents();
  // Redraws the object's row; with textChanged (a caller's refresh after a
  // change of the object's texts) the row is measured again too.
  void refreshObject(ICnrItem* item, bool immediate, bool textChanged = true);
  // Redraws the object's rows in every container that holds it, after a
  // change of its emphasis that leaves its texts as they are.
  static void redrawRows(ICnrObj* object);
  void unlinkSubtree(ICnrItem* item);

  // Column widths: a row's texts are counted while the row is shown, and
  // each column is made as wide as the widest text counted in it.
  void measureRow(const ICnrItem* item, ICnrRowWidths& widths) const;
  void setCounted(ICnrItem* item, bool shown);
  // Counts the item and its descendants as their shown state now is.
  void recountSubtree(ICnrItem* item);
  void remeasureRow(ICnrItem* item);
  // Measures every shown row afresh (a new font, view or columns).
  void remeasureAll();
  // Sizes the view's sections to the counted widths; the last one fills
  // the rest of the viewport. With force the sizes that were set before are
  // taken as lost (the view's sections were made anew); with refill the
  // last section is fitted to the others again (the user resized one).
  void applyWidths(bool force = false, bool refill = false);

  Style style_;
  bool treeView_ = true;
  bool titleShown_ = false;
  IString title_;
  LONG lineSpacing_ = 4;
  std::unique_ptr<ICnrItem> root_;
  ULONG count_ = 0;
  ICnrObj* cursored_ = nullptr;
  std::vector<IContainerColumn*> columns_;
  bool deleteObjectsOnClose_ = false;
  bool deleteColumnsOnClose_ = false;
  bool refreshOff_ = false;
  bool updateOff_ = false;
  int batch_ = 0;
  bool resetOpen_ = false;
  ULONG hiddenCount_ = 0;
  std::unique_ptr<ICnrQt> qt_;
  ICnrModel* model_ = nullptr;
};
