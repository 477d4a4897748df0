#include "toolkit/widgets/layout.h"

#include <algorithm>
#include <cmath>

// The GTK side of ClientArea: a container whose vfuncs forward to the C++ object. It has a
// window of its own, the size of its allocation, so that every child, whether drawn into it
// (a button) or into a window of its own (the web view), is cut off at the area's edges: a
// control's rectangle may reach past them, and on a desktop where GTK draws the window's frame
// (Wayland) nothing else would stop it being drawn over the frame.
struct TkClientArea {
  GtkContainer parent_instance;
  tk::ClientArea* area;
};
struct TkClientAreaClass {
  GtkContainerClass parent_class;
};

G_DEFINE_TYPE(TkClientArea, tk_client_area, GTK_TYPE_CONTAINER)

namespace {

tk::ClientArea* AreaOf(gpointer widget) {
  return G_TYPE_CHECK_INSTANCE_CAST(widget, tk_client_area_get_type(), TkClientArea)->area;
}

// A description may give a negative client size; GTK wants natural >= minimum.
void PreferredWidth(GtkWidget* widget, gint* minimum, gint* natural) {
  tk::ClientArea* area = AreaOf(widget);
  *minimum = 0;
  *natural = area ? std::max(0, area->DesignWidth()) : 0;
}

void PreferredHeight(GtkWidget* widget, gint* minimum, gint* natural) {
  tk::ClientArea* area = AreaOf(widget);
  *minimum = 0;
  *natural = area ? std::max(0, area->DesignHeight()) : 0;
}

void Realize(GtkWidget* widget) {
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  gtk_widget_set_realized(widget, TRUE);
  GdkWindowAttr attributes{};
  attributes.window_type = GDK_WINDOW_CHILD;
  attributes.x = allocation.x;
  attributes.y = allocation.y;
  attributes.width = allocation.width;
  attributes.height = allocation.height;
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.visual = gtk_widget_get_visual(widget);
  attributes.event_mask = gtk_widget_get_events(widget) | GDK_EXPOSURE_MASK;
  GdkWindow* window =
      gdk_window_new(gtk_widget_get_parent_window(widget), &attributes, GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL);
  // Below what the form lays over its content (its full-screen notice), which would otherwise
  // be under a window made after its own.
  gdk_window_lower(window);
  gtk_widget_register_window(widget, window);
  gtk_widget_set_window(widget, window);  // the widget owns it from now on
}

void SizeAllocate(GtkWidget* widget, GtkAllocation* allocation) {
  gtk_widget_set_allocation(widget, allocation);
  if (gtk_widget_get_realized(widget))
    gdk_window_move_resize(gtk_widget_get_window(widget), allocation->x, allocation->y, allocation->width,
                           allocation->height);
  if (tk::ClientArea* area = AreaOf(widget)) area->Allocate(allocation);
}

void Forall(GtkContainer* container, gboolean, GtkCallback callback, gpointer data) {
  if (tk::ClientArea* area = AreaOf(container)) area->ForEach(callback, data);
}

void RemoveChild(GtkContainer* container, GtkWidget* child) {
  if (tk::ClientArea* area = AreaOf(container)) {
    area->Remove(child);
  } else {
    gtk_widget_unparent(child);
  }
}

gboolean FocusMove(GtkWidget* widget, GtkDirectionType direction) {
  tk::ClientArea* area = AreaOf(widget);
  if (area && (direction == GTK_DIR_TAB_FORWARD || direction == GTK_DIR_TAB_BACKWARD)) return area->Focus(direction);
  return GTK_WIDGET_CLASS(tk_client_area_parent_class)->focus(widget, direction);
}

}  // namespace

static void tk_client_area_class_init(TkClientAreaClass* klass) {
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->get_preferred_width = PreferredWidth;
  widget_class->get_preferred_height = PreferredHeight;
  widget_class->realize = Realize;
  widget_class->size_allocate = SizeAllocate;
  widget_class->focus = FocusMove;
  GtkContainerClass* container_class = GTK_CONTAINER_CLASS(klass);
  container_class->forall = Forall;
  container_class->remove = RemoveChild;
  gtk_container_class_handle_border_width(container_class);
}

static void tk_client_area_init(TkClientArea* self) {
  gtk_widget_set_has_window(GTK_WIDGET(self), TRUE);
  self->area = nullptr;
}

namespace tk {
namespace {

// A logical coordinate or length as GTK takes it. A description may hold any number, so it is
// kept within a range far beyond any screen, where adding the area's own offset cannot overflow.
int ToPixels(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::lround(std::clamp(value, double{-kLargestPixels}, double{kLargestPixels})));
}

}  // namespace

ClientArea::ClientArea() : widget_(GTK_WIDGET(g_object_new(tk_client_area_get_type(), nullptr))) {
  G_TYPE_CHECK_INSTANCE_CAST(widget_.get(), tk_client_area_get_type(), TkClientArea)->area = this;
  gtk_style_context_add_class(gtk_widget_get_style_context(widget_.get()), "tk-client-area");
}

ClientArea::~ClientArea() {
  G_TYPE_CHECK_INSTANCE_CAST(widget_.get(), tk_client_area_get_type(), TkClientArea)->area = nullptr;
  for (const Child& child : children_) gtk_widget_unparent(child.widget);
}

void ClientArea::SetDesignSize(int width, int height) {
  design_width_ = width;
  design_height_ = height;
  if (!allocated_) {
    last_width_ = width;
    last_height_ = height;
  }
  gtk_widget_queue_resize(widget_.get());
}

void ClientArea::Add(LayoutItem& item) {
  children_.push_back({item.Widget(), &item, next_index_++});
  gtk_widget_set_parent(item.Widget(), widget_.get());
}

void ClientArea::Remove(GtkWidget* widget) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const Child& c) { return c.widget == widget; });
  if (it == children_.end()) return;
  const bool was_visible = gtk_widget_get_visible(widget);
  children_.erase(it);
  if (filling_ == widget) filling_ = nullptr;
  gtk_widget_unparent(widget);
  if (was_visible) gtk_widget_queue_resize(widget_.get());
}

void ClientArea::Relayout() { gtk_widget_queue_resize(widget_.get()); }

void ClientArea::Fill(GtkWidget* child) {
  filling_ = child;
  gtk_widget_queue_resize(widget_.get());
}

void ClientArea::Allocate(GtkAllocation* allocation) {
  if (allocated_ && (allocation->width != last_width_ || allocation->height != last_height_)) {
    const double dw = allocation->width - last_width_;
    const double dh = allocation->height - last_height_;
    for (const Child& child : children_) child.item->ParentResized(dw, dh);
  } else if (!allocated_) {
    // The first allocation may already differ from the design size (a small screen, say).
    const double dw = allocation->width - design_width_;
    const double dh = allocation->height - design_height_;
    if (dw != 0 || dh != 0)
      for (const Child& child : children_) child.item->ParentResized(dw, dh);
  }
  allocated_ = true;
  last_width_ = allocation->width;
  last_height_ = allocation->height;

  for (const Child& child : children_) {
    if (!gtk_widget_get_visible(child.widget)) continue;
    if (child.widget == filling_) {
      GtkRequisition minimum;
      gtk_widget_get_preferred_size(child.widget, &minimum, nullptr);  // GTK wants it asked first
      GtkAllocation whole{0, 0, allocation->width, allocation->height};
      gtk_widget_size_allocate(child.widget, &whole);
      continue;
    }
    GtkRequisition minimum, natural;
    gtk_widget_get_preferred_size(child.widget, &minimum, &natural);
    const LayoutItem& item = *child.item;
    const Bounds& b = item.BoundsRect();
    GtkAllocation rect;  // in the area's own window
    rect.x = ToPixels(b.x);
    rect.y = ToPixels(b.y);
    if (item.SizePlatformDefault()) {
      rect.width = natural.width;
      rect.height = natural.height;
    } else {
      rect.width = std::max(1, ToPixels(b.width));
      rect.height = std::max(1, ToPixels(b.height));
    }
    gtk_widget_size_allocate(child.widget, &rect);
  }
}

void ClientArea::ForEach(GtkCallback callback, gpointer data) {
  // A copy: the callback may remove the child (GTK destroys children this way).
  const std::vector<Child> children = children_;
  for (const Child& child : children) callback(child.widget, data);
}

std::vector<ClientArea::Child> ClientArea::TabOrdered() const {
  std::vector<Child> ordered = children_;
  auto key = [](const Child& c) {
    const int order = c.item->TabOrder();
    return std::pair(order < 0 ? c.index : order, c.index);
  };
  std::stable_sort(ordered.begin(), ordered.end(), [&](const Child& a, const Child& b) { return key(a) < key(b); });
  return ordered;
}

gboolean ClientArea::Focus(GtkDirectionType direction) {
  std::vector<Child> ordered = TabOrdered();
  if (direction == GTK_DIR_TAB_BACKWARD) std::reverse(ordered.begin(), ordered.end());
  GtkWidget* current = gtk_container_get_focus_child(GTK_CONTAINER(widget_.get()));
  bool passed_current = current == nullptr;
  for (const Child& child : ordered) {
    if (!passed_current) {
      if (child.widget != current) continue;
      passed_current = true;
    }
    if (gtk_widget_child_focus(child.widget, direction)) return TRUE;
  }
  return FALSE;
}

}  // namespace tk
