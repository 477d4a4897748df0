/*
 * Builds a window that mirrors one shared Download. The constructor lays out the widgets, connects
 * their signals and then watches the download, whose notifications run Show to redraw everything
 * from its current state. User actions go the other way: Cancel, or closing too early, cancels the
 * download; once it has ended, closing hides the window and calls closed_.
 */
#include "toolkit/widgets/downloadwindow.h"

namespace tk {
namespace {

GtkWidget* LeftLabel(const std::string& text, PangoEllipsizeMode ellipsize) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_ellipsize(GTK_LABEL(label), ellipsize);
  return label;
}

GtkWidget* Button(const char* label, GtkWidget* box, bool shown) {
  GtkWidget* button = gtk_button_new_with_mnemonic(label);
  gtk_container_add(GTK_CONTAINER(box), button);
  gtk_widget_set_no_show_all(button, !shown);
  return button;
}

}  // namespace

// The parameter is already moved from when folder_ is set, so the path is read through download_,
// which is declared earlier and therefore filled. For /home/a/report.pdf, folder_ becomes /home/a
// and name becomes report.pdf.
DownloadWindow::DownloadWindow(std::shared_ptr<Download> download, GtkWindow* owner, std::function<void()> closed)
    : download_(std::move(download)),
      folder_(TakeText(g_path_get_dirname(download_->Path().c_str()))),
      closed_(std::move(closed)),
      window_(gtk_window_new(GTK_WINDOW_TOPLEVEL), this) {
  GtkWindow* window = Window();
  const std::string name = TakeText(g_path_get_basename(download_->Path().c_str()));
  gtk_window_set_title(window, (name + " \u2013 Download").c_str());
  gtk_window_set_transient_for(window, owner);
  gtk_window_set_default_size(window, 420, -1);
  gtk_container_set_border_width(GTK_CONTAINER(window), 12);

  GtkWidget* rows = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_add(GTK_CONTAINER(window), rows);
  // Cut in the middle, a long name keeps its beginning and its extension; the folder below is cut
  // at the start, so its innermost directories stay readable.
  GtkWidget* title = LeftLabel(name, PANGO_ELLIPSIZE_MIDDLE);
  const GPtr<PangoAttrList> bold(pango_attr_list_new());
  pango_attr_list_insert(bold.get(), pango_attr_weight_new(PANGO_WEIGHT_BOLD));
  gtk_label_set_attributes(GTK_LABEL(title), bold.get());
  gtk_container_add(GTK_CONTAINER(rows), title);
  gtk_container_add(GTK_CONTAINER(rows), LeftLabel("In " + folder_, PANGO_ELLIPSIZE_START));
  bar_ = gtk_progress_bar_new();
  gtk_widget_set_no_show_all(bar_, TRUE);  // shown once the size is known
  gtk_container_add(GTK_CONTAINER(rows), bar_);
  status_ = LeftLabel("", PANGO_ELLIPSIZE_NONE);
  gtk_label_set_line_wrap(GTK_LABEL(status_), TRUE);
  gtk_container_add(GTK_CONTAINER(rows), status_);

  GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
  gtk_box_set_spacing(GTK_BOX(buttons), 6);
  gtk_container_add(GTK_CONTAINER(rows), buttons);
  open_button_ = Button("_Open Folder", buttons, false);
  cancel_button_ = Button("_Cancel", buttons, true);
  close_button_ = Button("C_lose", buttons, false);

  Connect<&DownloadWindow::CancelClicked>(cancel_button_, "clicked", this);
  Connect<&DownloadWindow::CloseClicked>(close_button_, "clicked", this);
  Connect<&DownloadWindow::OpenFolderClicked>(open_button_, "clicked", this);
  Connect<&DownloadWindow::DeleteRequested>(window, "delete-event", this);
  Connect<&DownloadWindow::Destroyed>(window, "destroy", this);
  Show();
  // Show uses the bar, the status label and the buttons, so watching starts only after all of them
  // exist.
  following_ = download_->Watch([this] { Show(); });
  gtk_widget_show_all(GTK_WIDGET(window));
}

DownloadWindow::~DownloadWindow() {
  for (GtkWidget* button : {cancel_button_, close_button_, open_button_})
    g_signal_handlers_disconnect_by_data(button, this);
}

GtkWindow* DownloadWindow::Window() const {
  GtkWidget* widget = window_.get();
  return widget ? GTK_WINDOW(widget) : nullptr;
}

void DownloadWindow::Show() {
  if (const std::optional<double> fraction = download_->Fraction()) {
    gtk_widget_show(bar_);
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar_), *fraction);
  }
  gtk_label_set_text(GTK_LABEL(status_), (download_->Status() + folder_problems_).c_str());
  // A visible Cancel button marks that the switch has not happened yet. Once it is hidden, later
  // calls only refresh the text and do not pull the focus back to Close.
  if (download_->Ended() && gtk_widget_get_visible(cancel_button_)) {
    gtk_widget_hide(cancel_button_);
    gtk_widget_show(open_button_);
    gtk_widget_show(close_button_);
    gtk_widget_grab_focus(close_button_);
  }
}

void DownloadWindow::CancelClicked() { download_->Cancel(); }

void DownloadWindow::CloseClicked() { Close(); }

gboolean DownloadWindow::DeleteRequested(GdkEvent*) {
  // Nothing runs unseen: closing the window of a running download stops it.
  if (!download_->Ended()) {
    download_->Cancel();
    return TRUE;  // the window stays, and says how it ended
  }
  Close();
  // With FALSE, GTK would go on to destroy the window, and Destroyed would call closed_ a second
  // time.
  return TRUE;
}

void DownloadWindow::Close() {
  // At once: what closed tells goes about its work later.
  if (GtkWindow* window = Window()) gtk_widget_hide(GTK_WIDGET(window));
  if (closed_) closed_();
}

// Runs when GTK destroys the window by some other way; the destructor of window_ disconnects this
// handler before it destroys the window itself.
void DownloadWindow::Destroyed() {
  if (closed_) closed_();
}

void DownloadWindow::OpenFolderClicked() {
  const GPtr<char> uri(g_filename_to_uri(folder_.c_str(), nullptr, nullptr));
  GErrorPtr error;
  if (uri && !gtk_show_uri_on_window(Window(), uri.get(), GDK_CURRENT_TIME, error.out())) {
    // Kept apart from the status because Show rewrites the whole label: the message survives later
    // updates, and each further failure adds a line.
    folder_problems_ += std::string("\nCannot open the folder: ") + error->message;
    Show();
  }
}

}  // namespace tk
