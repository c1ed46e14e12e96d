#include "ui/gtk/gtk_message_boxes.h"

#include "runtime/utf.h"
#include "ui/gtk/focus_mark.h"
#include "ui/gtk/gtk_form_window.h"
#include "ui/gtk/msgbox_icon.h"

namespace morvale {

namespace {

constexpr char kOkLabel[] = "OK";
constexpr char kCancelLabel[] = "キャンセル";

constexpr char kBoxCss[] =
    "label { font-family: \"ＭＳ Ｐゴシック\", \"MS PGothic\", sans-serif; font-size: 9pt; }"
    "button { min-width: 75px; }";

// The icon and the prompt side by side, as Windows lays out its message boxes.
GtkWidget* MakeBody(const std::u16string& prompt, int32_t style, GtkCssProvider* css) {
  GtkWidget* body = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(body), 12);
  if (GdkPixbuf* icon = LoadMsgBoxIcon(MsgBoxIconName(style), MsgBoxIconPixels(ScreenDpi()))) {
    GtkWidget* image = gtk_image_new_from_pixbuf(icon);
    g_object_unref(icon);
    gtk_widget_set_valign(image, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(body), image, FALSE, FALSE, 0);
  }
  GtkWidget* text = gtk_label_new(ToGtkLines(prompt).c_str());
  gtk_style_context_add_provider(gtk_widget_get_style_context(text), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_label_set_xalign(GTK_LABEL(text), 0.0f);
  gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(text), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(text), 80);
  gtk_widget_set_valign(text, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(body), text, TRUE, TRUE, 0);
  return body;
}

GtkWidget* AddButton(GtkWidget* dialog, const char* label, int response, GtkCssProvider* css) {
  GtkWidget* button = gtk_dialog_add_button(GTK_DIALOG(dialog), label, response);
  gtk_style_context_add_provider(gtk_widget_get_style_context(button), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  StyleFocusMark(button);
  return button;
}

}  // namespace

int32_t GtkMessageBoxes::MsgBox(const std::u16string& prompt, int32_t style,
                                const std::optional<std::u16string>& caption) {
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kBoxCss, -1, nullptr);

  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), ToUtf8(caption.value_or(kApplicationTitle)).c_str());
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  // As in Windows' boxes, the focused default button shows its mark from the start
  // (GtkMessageBoxesTest.FocusMarkShownFromTheStart).
  ShowFocusMarkFromTheStart(GTK_WINDOW(dialog));
  if (owner_ != nullptr) {
    gtk_window_set_transient_for(GTK_WINDOW(dialog), owner_);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  } else {
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  }
  gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))),
                    MakeBody(prompt, style, css));

  // Windows' order: OK first. The default button (the second with style 256, where there is one)
  // also has the focus, so Enter and Space press it
  // (GtkMessageBoxesTest.EnterAndSpacePressTheDefaultButton).
  const bool has_cancel = MsgBoxHasCancel(style);
  GtkWidget* ok = AddButton(dialog, kOkLabel, GTK_RESPONSE_OK, css);
  GtkWidget* cancel =
      has_cancel ? AddButton(dialog, kCancelLabel, GTK_RESPONSE_CANCEL, css) : nullptr;
  GtkWidget* default_button = (cancel != nullptr && MsgBoxSecondIsDefault(style)) ? cancel : ok;
  gtk_widget_set_can_default(default_button, TRUE);
  gtk_widget_grab_default(default_button);
  // As in Windows, a box has a title bar with only the close button,
  // whether it has an owner or stands free; no minimise, maximise or resize.
  OnlyMoveAndClose(dialog);
  gtk_widget_show_all(dialog);
  gtk_widget_grab_focus(default_button);
  g_object_unref(css);

  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Escape and the close button end the dialog without a button's response. As in Windows, a box
  // with Cancel then gives Cancel (GtkMessageBoxesTest.EscapeAndCloseGiveCancel), a box with only
  // OK gives OK (GtkMessageBoxesTest.OkOnlyBoxEscapeAndCloseGiveOk).
  if (response == GTK_RESPONSE_OK) return kMbResultOk;
  return has_cancel ? kMbResultCancel : kMbResultOk;
}

}  // namespace morvale
