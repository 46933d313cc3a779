// Compiled into every library that is built without widgets (velmora_widget_free() in
// VelmoraBuild.cmake): it stops that library's build as soon as its include path reaches a
// Qt Gui or Widgets header, whether through their folders or through a Qt include root that
// holds them. The library then could include a widget without anyone noticing at its build.
#if __has_include(<QtWidgets/qwidget.h>) || __has_include(<qwidget.h>) || __has_include(<QtGui/qtguiglobal.h>) \
    || __has_include(<qtguiglobal.h>)
#error "this library is built without widgets, but its include path reaches the Qt Gui or Widgets headers"
#endif
