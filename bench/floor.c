/* The floor: the least a program can do to show the start page with WebKitGTK.
 * Default web context, default settings, no chrome. Tarnwick's start-up is
 * measured against this, so keep it minimal: anything added here hides cost. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static const char start_page[] =
    "<html><body><font size=\"+3\" color=\"green\">Tarnwick.</font><br>\n"
    "<font size=\"+2\" color=\"blue\">for Halverd</font><br>\n"
    "<font size=\"+1\" color=\"red\">Web Browser software.</font><br><br>\n"
    "<a href=\"http://www.halverd.example/\">http://www.halverd.example/</a>\n"
    "</body></html>";

int main(int argc, char **argv)
{
    gtk_init(&argc, &argv);

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    /* Same size and place as Tarnwick's window, so both paint the same area. */
    gtk_window_set_default_size(GTK_WINDOW(window), 484, 390);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    GtkWidget *view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), start_page, NULL);

    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
