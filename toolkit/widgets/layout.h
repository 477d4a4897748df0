// Layout of controls in a form's client area, in logical units (GTK's device-independent
// pixels, so a scaled desktop scales the whole layout). Each control keeps the exact rectangle
// it was given, overlaps and overhangs included; when the area is resized, anchored edges keep
// their distance to the area's edges.
#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "toolkit/core/anchors.h"
#include "toolkit/widgets/gtk_support.h"

namespace tk {

// What the client area asks of each child it lays out (a control).
class LayoutItem {
 public:
  virtual GtkWidget* Widget() const = 0;
  virtual const Bounds& BoundsRect() const = 0;
  // When true the item takes its widget's natural size instead of its rectangle's.
  virtual bool SizePlatformDefault() const = 0;
  // Focus order among the area's items; negative places the item by the order it was added.
  virtual int TabOrder() const = 0;
  // The area grew by (dw, dh) (negative: shrank): the item moves or stretches as anchored.
  virtual void ParentResized(double dw, double dh) = 0;

 protected:
  ~LayoutItem() = default;
};

// The container widget under a form's menu bar. Its natural size is the form's client size;
// it shrinks freely, because the window, not the controls, decides the size. What a control's
// rectangle puts past the area's edges is not drawn.
class ClientArea {
 public:
  ClientArea();
  ~ClientArea();
  ClientArea(const ClientArea&) = delete;
  ClientArea& operator=(const ClientArea&) = delete;

  GtkWidget* Widget() const { return widget_.get(); }

  // The size the controls' rectangles were laid out for, before the first allocation.
  void SetDesignSize(int width, int height);
  int DesignWidth() const { return design_width_; }
  int DesignHeight() const { return design_height_; }

  void Add(LayoutItem& item);
  // Called by GTK's container machinery as well as by controls going away.
  void Remove(GtkWidget* widget);
  void Relayout();
  // Gives child (one of the area's) the whole area, over its rectangle, until called with null.
  // The other controls keep their rectangles (and follow resizes by their anchors meanwhile).
  void Fill(GtkWidget* child);

  // Entry points of the GTK class; public for the C vfuncs only.
  void Allocate(GtkAllocation* allocation);
  void ForEach(GtkCallback callback, gpointer data);
  gboolean Focus(GtkDirectionType direction);

 private:
  struct Child {
    GtkWidget* widget;
    LayoutItem* item;
    int index;
  };
  std::vector<Child> TabOrdered() const;

  RefPtr<GtkWidget> widget_;
  std::vector<Child> children_;
  int next_index_ = 0;
  int design_width_ = 0, design_height_ = 0;
  bool allocated_ = false;
  GtkWidget* filling_ = nullptr;
  int last_width_ = 0, last_height_ = 0;
};

}  // namespace tk
