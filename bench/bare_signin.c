// The same-screen launch baseline: the client's sign-in screen (e-mail step) drawn by GTK alone,
// from the client's resource bundle (its login template, stylesheet, fonts, logo and menu bar)
// and the kit's rules as the client makes them (quorix_bench_kit_css, at build time), in a
// window of the client's default size. No gtkmm and no client code.
//
// The client's own widget classes are stood in for by plain GTK ones: the card (a fixed-width
// frame) by a bare GtkWidget type of the same layout, the rows that stack by horizontal boxes,
// the links and the dark button by buttons with a label. The code step's digit field, hidden
// on this screen, is left out.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <pango/pangofc-fontmap.h>

// Ends in a slash, so a file name can be joined to it as an adjacent string literal.
#define PREFIX "/ru/quorix/Quorix/"

// The client's bundle, linked in as the client links it.
void quorix_register_resource(void);

// As the client does: each WOFF2 file unpacked once into a cached TrueType file that
// fontconfig adds for this process alone.
static gboolean add_font(FT_Library library, const char* file) {
  // Returns TRUE only when fontconfig has taken the unpacked file. A missing resource or any
  // failed step gives FALSE, and the caller carries on with the other file.
  char* resource = g_strconcat(PREFIX "fonts/", file, NULL);
  GBytes* bytes = g_resources_lookup_data(resource, 0, NULL);
  g_free(resource);
  if (!bytes) return FALSE;
  gsize size = 0;
  const guchar* data = g_bytes_get_data(bytes, &size);
  char* sum = g_compute_checksum_for_data(G_CHECKSUM_SHA256, data, size);
  char* stem = g_strndup(file, strlen(file) - strlen(".woff2"));
  // The name carries the first 16 hex digits of the WOFF2 data's SHA-256, so a changed font in the
  // bundle gets a new cache file instead of reusing the old one.
  char* name = g_strdup_printf("%s-%.16s.ttf", stem, sum);
  char* dir = g_build_filename(g_get_user_cache_dir(), "quorix-bench-bare", "fonts", NULL);
  char* path = g_build_filename(dir, name, NULL);
  g_free(sum);
  g_free(stem);
  g_free(name);
  GStatBuf st;
  // A non-empty file from an earlier run is taken as it is, which skips the decoding below. The
  // first run thus does more work than later ones.
  gboolean ready = g_stat(path, &st) == 0 && st.st_size > 0;
  FT_Face face = NULL;
  // FreeType reads from this memory without copying it, so bytes must stay referenced until
  // FT_Done_Face.
  if (!ready && FT_New_Memory_Face(library, data, (FT_Long)size, 0, &face) == 0) {
    FT_ULong length = 0;
    // Tag 0 asks for the whole font rather than one table, and FreeType has already decompressed
    // the WOFF2 data into that form. The first call, with no buffer, only reports the length; the
    // second fills the buffer.
    if (FT_Load_Sfnt_Table(face, 0, 0, NULL, &length) == 0 && length > 0) {
      FT_Byte* sfnt = g_malloc(length);
      // The folder is made only once there is data to store. g_file_set_contents writes a
      // temporary file and renames it, so an interrupted write does not leave half a font under
      // the final name.
      if (FT_Load_Sfnt_Table(face, 0, 0, sfnt, &length) == 0 && g_mkdir_with_parents(dir, 0700) == 0)
        ready = g_file_set_contents(path, (const char*)sfnt, (gssize)length, NULL);
      g_free(sfnt);
    }
    FT_Done_Face(face);
  }
  gboolean added = ready && FcConfigAppFontAddFile(FcConfigGetCurrent(), (const FcChar8*)path);
  g_free(dir);
  g_free(path);
  g_bytes_unref(bytes);
  return added;
}

// Returns whether the font map knows the family, not whether a file was added: a copy installed on
// the system counts too. The answer decides if the widgets get the kit-face class.
static gboolean register_fonts(void) {
  FT_Library library = NULL;
  if (FT_Init_FreeType(&library) != 0) return FALSE;
  gboolean added = add_font(library, "onest-cyrillic.woff2");
  // The call stands before the ||, so the second file is added even when the first one succeeded.
  added = add_font(library, "onest-latin.woff2") || added;
  FT_Done_FreeType(library);
  if (added) {
    // Pango caches what fontconfig told it. Without this notice the families listed below could
    // lack the fonts just added.
    PangoFontMap* map = pango_cairo_font_map_get_default();
    if (PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
  }
  // The face is asked for only where the font map has it, as in the client.
  PangoFontFamily** families = NULL;
  int count = 0;
  pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
  gboolean found = FALSE;
  for (int i = 0; i < count && !found; ++i) found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), "Onest") == 0;
  // Only the array is the caller's to free; the families belong to the font map.
  g_free(families);
  return found;
}

// Takes over the caller's reference: the display keeps its own, so the provider must not be used
// after this call.
static void add_provider(GtkCssProvider* provider) {
  gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(provider),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

// Needs an open display. Both sheets go in at the same priority, so the order in which they are
// added matters where their rules meet.
static void install_style(void) {
  GtkCssProvider* screens = gtk_css_provider_new();
  gtk_css_provider_load_from_resource(screens, PREFIX "style.css");
  add_provider(screens);
  GtkCssProvider* kit = gtk_css_provider_new();
  // Read from a file path fixed at build time, unlike the first sheet, which comes from the
  // bundle.
  gtk_css_provider_load_from_path(kit, BENCH_KIT_CSS);
  add_provider(kit);
}

// The card: 420 wide whatever its texts (they wrap), 40 above and below its content.
typedef struct {
  // GObject requires the parent's structure as the first member, so that a BareCard pointer is
  // also a valid GtkWidget pointer. The class structure follows the same rule.
  GtkWidget parent;
} BareCard;
typedef struct {
  GtkWidgetClass parent;
} BareCardClass;
// Generates bare_card_get_type and bare_card_parent_class, and expects the functions
// bare_card_class_init and bare_card_init by exactly these names.
G_DEFINE_TYPE(BareCard, bare_card, GTK_TYPE_WIDGET)

static void bare_card_measure(GtkWidget* widget, GtkOrientation orientation, int for_size, int* minimum,
                              int* natural, int* minimum_baseline, int* natural_baseline) {
  (void)for_size;
  *minimum_baseline = *natural_baseline = -1;
  // Minimum and natural width are equal, so the text inside cannot widen the card. The height is
  // always measured for 420, whatever for_size says. A child with minimum and natural height 300
  // gives a card of minimum 300 + 32 = 332 and natural 300 + 80 = 380.
  if (orientation == GTK_ORIENTATION_HORIZONTAL) {
    *minimum = *natural = 420;
    return;
  }
  gtk_widget_measure(gtk_widget_get_first_child(widget), orientation, 420, minimum, natural, NULL, NULL);
  *minimum += 2 * 16;
  *natural += 2 * 40;
}

// Centres the child vertically by giving it equal space above and below. The child gets the full
// width, because the side margins are set on the child itself.
static void bare_card_size_allocate(GtkWidget* widget, int width, int height, int baseline) {
  GtkWidget* child = gtk_widget_get_first_child(widget);
  int minimum = 0, natural = 0;
  gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, width, &minimum, &natural, NULL, NULL);
  // Follows the two heights reported by measure. For a child of natural height 300, a card 380
  // high gives a margin of 40, one of 340 gives 20, and one of 332 gives 16. In a card 600 high
  // the margin stops at 40 and the child gets the other 520.
  int margin = CLAMP((height - natural) / 2, 16, 40);
  gtk_widget_size_allocate(child, &(GtkAllocation){0, margin, width, MAX(0, height - 2 * margin)}, baseline);
}

static GtkSizeRequestMode bare_card_request_mode(GtkWidget* widget) {
  (void)widget;
  // The height depends on how the texts wrap at a given width, so GTK has to settle the width
  // first.
  return GTK_SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

// A GTK 4 widget has to unparent its own children before it is finalized. Dispose may run more
// than once; a second run finds no child and only chains up.
static void bare_card_dispose(GObject* object) {
  GtkWidget* child;
  while ((child = gtk_widget_get_first_child(GTK_WIDGET(object)))) gtk_widget_unparent(child);
  G_OBJECT_CLASS(bare_card_parent_class)->dispose(object);
}

static void bare_card_class_init(BareCardClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = bare_card_dispose;
  GTK_WIDGET_CLASS(klass)->measure = bare_card_measure;
  GTK_WIDGET_CLASS(klass)->size_allocate = bare_card_size_allocate;
  GTK_WIDGET_CLASS(klass)->get_request_mode = bare_card_request_mode;
}

// Nothing to set up, but G_DEFINE_TYPE needs the function to exist.
static void bare_card_init(BareCard* card) { (void)card; }

// The list must end in NULL. Callers use this to leave out the last class: where face is false,
// the kit-face slot is itself NULL and ends the list early.
static void add_classes(GtkWidget* widget, const char* const* classes) {
  for (; *classes; ++classes) gtk_widget_add_css_class(widget, *classes);
}

static GtkWidget* label(const char* text, const char* const* classes) {
  GtkWidget* l = gtk_label_new(text);
  add_classes(l, classes);
  return l;
}

// color is a CSS class name, not a colour value. Like the other builders here, this returns a new
// widget that the container it is put in comes to own.
static GtkWidget* link_button(const char* text, const char* color, gboolean face) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_add_css_class(b, "quorix-link");
  gtk_widget_add_css_class(b, color);
  gtk_widget_set_halign(b, GTK_ALIGN_START);
  gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
  gtk_widget_set_cursor_from_name(b, "pointer");
  const char* classes[] = {"kit-size-14", "kit-weight-400", face ? "kit-face" : NULL, NULL};
  gtk_button_set_child(GTK_BUTTON(b), label(text, classes));
  return b;
}

static GtkWidget* dark_button(const char* text, gboolean face) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_add_css_class(b, "quorix-dark");
  gtk_widget_set_hexpand(b, TRUE);
  // -1 leaves the width to the layout and sets only a minimum height.
  gtk_widget_set_size_request(b, -1, 46);
  gtk_widget_set_margin_top(b, 4);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(row, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(row, GTK_ALIGN_CENTER);
  GtkWidget* spinner = gtk_spinner_new();
  gtk_widget_set_size_request(spinner, 16, 16);
  // A hidden child gets no room in a box, nor the spacing of 8 beside it, so the text alone is
  // centred.
  gtk_widget_set_visible(spinner, FALSE);
  gtk_box_append(GTK_BOX(row), spinner);
  const char* classes[] = {"kit-size-15", "kit-weight-600", face ? "kit-face" : NULL, NULL};
  gtk_box_append(GTK_BOX(row), label(text, classes));
  gtk_button_set_child(GTK_BUTTON(b), row);
  // The address is still empty.
  gtk_widget_set_sensitive(b, FALSE);
  return b;
}

static GtkWidget* logo(gboolean face) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
  GdkTexture* texture = gdk_texture_new_from_resource(PREFIX "logo.png");
  GtkWidget* picture = gtk_image_new_from_paintable(GDK_PAINTABLE(texture));
  // The image holds its own reference to the texture.
  g_object_unref(texture);
  gtk_widget_set_valign(picture, GTK_ALIGN_CENTER);
  gtk_image_set_pixel_size(GTK_IMAGE(picture), 44);
  gtk_widget_set_size_request(picture, 44, 44);
  gtk_box_append(GTK_BOX(box), picture);
  const char* classes[] = {"quorix-wordmark", "kit-size-26", "kit-weight-400", face ? "kit-face" : NULL, NULL};
  GtkWidget* mark = label("Quorix", classes);
  gtk_widget_set_valign(mark, GTK_ALIGN_CENTER);
  PangoAttrList* attributes = pango_attr_list_new();
  PangoAttribute* bold = pango_attr_weight_new(PANGO_WEIGHT_BOLD);
  // Attribute ranges count bytes and leave out the end: 0 to 2 covers "Qu", one byte per letter
  // here. The remaining letters keep the weight from the CSS classes.
  bold->start_index = 0;
  bold->end_index = 2;
  // The list takes ownership of the attribute, so only the list is released below.
  pango_attr_list_insert(attributes, bold);
  gtk_label_set_attributes(GTK_LABEL(mark), attributes);
  pango_attr_list_unref(attributes);
  gtk_box_append(GTK_BOX(box), mark);
  return box;
}

// The pointer returned still belongs to the builder. g_error ends the program, so a template that
// no longer has one of these ids stops the run instead of timing a different screen.
static GtkWidget* part(GtkBuilder* builder, const char* id) {
  GObject* object = gtk_builder_get_object(builder, id);
  if (!object) g_error("the template has no object \"%s\"", id);
  return GTK_WIDGET(object);
}

// The class array is a fresh copy, so it has to be freed whichever way the loop ends.
static gboolean has_kit_size(GtkWidget* widget) {
  char** classes = gtk_widget_get_css_classes(widget);
  gboolean sized = FALSE;
  for (char** css = classes; css && *css && !sized; ++css) sized = g_str_has_prefix(*css, "kit-size-");
  g_strfreev(classes);
  return sized;
}

// Fills the gaps in the template with the widgets that are made in code, then wraps the result in
// the card and the sheet. Returns the sheet, ready to be put in a container.
static GtkWidget* signin_screen(gboolean face) {
  GtkBuilder* builder = gtk_builder_new_from_resource(PREFIX "ui/login.ui");
  if (face) {
    GSList* objects = gtk_builder_get_objects(builder);
    // The face goes only on template widgets that carry a kit-size- class; the builders above add
    // it themselves to the labels made in code. This covers the template's objects before any row
    // is inserted.
    for (GSList* each = objects; each; each = each->next)
      if (GTK_IS_WIDGET(each->data) && has_kit_size(GTK_WIDGET(each->data)))
        gtk_widget_add_css_class(GTK_WIDGET(each->data), "kit-face");
    // Frees the list alone; the objects stay with the builder.
    g_slist_free(objects);
  }
  GtkWidget* column = part(builder, "column");
  GtkWidget* email_step = part(builder, "email-step");
  gtk_widget_set_visible(part(builder, "note"), FALSE);
  gtk_widget_set_visible(part(builder, "email-message"), FALSE);
  gtk_widget_set_visible(part(builder, "register-hint"), FALSE);
  GtkWidget* register_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_valign(register_row, GTK_ALIGN_CENTER);
  // gtk_box_append accepts only a widget without a parent, so new-user must stand outside any
  // container in the template. The same holds for countdown and column below.
  gtk_box_append(GTK_BOX(register_row), part(builder, "new-user"));
  gtk_box_append(GTK_BOX(register_row), link_button("Зарегистрироваться", "quorix-c-ink", face));
  gtk_widget_set_visible(register_row, FALSE);
  // The sibling named last must be a direct child of the box, here email-message in email-step.
  // The row is created although hidden, so its widgets are part of the launch being timed.
  gtk_box_insert_child_after(GTK_BOX(email_step), register_row, part(builder, "email-message"));
  gtk_box_insert_child_after(GTK_BOX(email_step), dark_button("Получить код", face), part(builder, "register-hint"));
  // The step is hidden, yet its resend row is still built and inserted below.
  gtk_widget_set_visible(part(builder, "code-step"), FALSE);
  GtkWidget* resend_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_append(GTK_BOX(resend_row), link_button("Отправить ещё раз", "quorix-c-ink", face));
  gtk_box_append(GTK_BOX(resend_row), part(builder, "countdown"));
  gtk_box_append(GTK_BOX(resend_row), link_button("Другая почта", "quorix-c-muted", face));
  gtk_box_insert_child_after(GTK_BOX(part(builder, "code-step")), resend_row, part(builder, "progress"));
  gtk_widget_set_visible(part(builder, "progress"), FALSE);

  // With 40 at each side, the 420 wide card leaves 340 for the logo and the column.
  GtkWidget* stack = gtk_box_new(GTK_ORIENTATION_VERTICAL, 22);
  gtk_widget_set_margin_start(stack, 40);
  gtk_widget_set_margin_end(stack, 40);
  gtk_box_append(GTK_BOX(stack), logo(face));
  gtk_box_append(GTK_BOX(stack), column);
  // Only now, when the parts taken from the template have parents that hold them. Released
  // earlier, the builder would take the still unparented column with it.
  g_object_unref(builder);

  GtkWidget* card = g_object_new(bare_card_get_type(), NULL);
  // The card's measure and allocate functions work on its first child without testing for one, so
  // the stack has to be in place before the card is first laid out.
  gtk_widget_set_parent(stack, card);
  gtk_widget_add_css_class(card, "quorix-card");
  // Expanding claims all the room of the sheet, while centring keeps the card at its own size in
  // the middle of it.
  gtk_widget_set_halign(card, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(card, GTK_ALIGN_CENTER);
  gtk_widget_set_hexpand(card, TRUE);
  gtk_widget_set_vexpand(card, TRUE);
  GtkWidget* sheet = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_add_css_class(sheet, "quorix-sheet");
  gtk_widget_set_hexpand(sheet, TRUE);
  gtk_widget_set_vexpand(sheet, TRUE);
  gtk_box_append(GTK_BOX(sheet), card);
  return sheet;
}

// The screen over the footer with the version, as every screen of the client is shown.
static GtkWidget* frame(GtkWidget* screen) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_add_css_class(box, "quorix-frame");
  GtkWidget* area = gtk_overlay_new();
  gtk_overlay_set_child(GTK_OVERLAY(area), screen);
  // The screen takes all the height that the footer leaves.
  gtk_widget_set_vexpand(area, TRUE);
  gtk_box_append(GTK_BOX(box), area);
  GtkWidget* footer = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_add_css_class(footer, "quorix-footer");
  gtk_widget_set_size_request(footer, -1, 22);
  GtkWidget* rail = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_add_css_class(rail, "quorix-rail");
  gtk_widget_set_size_request(rail, 0, 22);
  gtk_box_append(GTK_BOX(footer), rail);
  const char* classes[] = {"quorix-version", NULL};
  GtkWidget* version = label("Quorix 0.1.0 · сборка 1", classes);
  // The label spans the rest of the footer, and the xalign of 1.0 then pushes its text to the
  // right end, 14 short of the edge.
  gtk_widget_set_hexpand(version, TRUE);
  gtk_label_set_xalign(GTK_LABEL(version), 1.0f);
  gtk_widget_set_valign(version, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_end(version, 14);
  gtk_box_append(GTK_BOX(footer), version);
  gtk_box_append(GTK_BOX(box), footer);
  return box;
}

// Runs once, before activate. GTK's own startup code runs ahead of handlers connected to this
// signal, so the display that install_style needs is already open. The fonts' result goes through
// data to activate.
static void startup(GtkApplication* app, gpointer data) {
  (void)app;
  gboolean* face = data;
  *face = register_fonts();
  install_style();
}

static void activate(GtkApplication* app, gpointer data) {
  gboolean* face = data;
  GtkWidget* window = gtk_application_window_new(app);
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), TRUE);
  gtk_window_set_title(GTK_WINDOW(window), "Quorix");
  gtk_widget_add_css_class(window, "quorix-main");
  // A minimum size; the default size below is what the window opens with.
  gtk_widget_set_size_request(window, 900, 600);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
  // Reads the flag set in startup, so the labels are built knowing whether the face exists.
  gtk_window_set_child(GTK_WINDOW(window), frame(signin_screen(*face)));
  gtk_window_present(GTK_WINDOW(window));
}

int main(int argc, char** argv) {
  // Must come before the application runs: the menu bar, the fonts, the stylesheet, the template
  // and the logo are all looked up in this bundle.
  quorix_register_resource();
  GtkApplication* app = gtk_application_new("ru.quorix.BenchBareSignIn", G_APPLICATION_NON_UNIQUE);
  // GTK loads the menu bar (gtk/menus.ui) from the bundle itself, as for the client.
  g_application_set_resource_base_path(G_APPLICATION(app), "/ru/quorix/Quorix");
  // Both handlers get the address of this local, which stays valid because g_application_run
  // returns only when the application has ended.
  gboolean face = FALSE;
  g_signal_connect(app, "startup", G_CALLBACK(startup), &face);
  g_signal_connect(app, "activate", G_CALLBACK(activate), &face);
  int status = g_application_run(G_APPLICATION(app), argc, argv);
  g_object_unref(app);
  return status;
}
