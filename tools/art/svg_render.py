"""Renders an SVG file to a PNG file in this process, with librsvg and cairo
called through ctypes: the libraries that rsvg-convert is made of, used as it
uses them, so that the PNG comes out the same byte for byte. Starting
rsvg-convert took about 60 ms, more than rendering one of the game's small
pictures, and the drawers render over a thousand of them.

    render(svg_path, png_path)              at the document's own size
    render(svg_path, png_path, size=(w, h)) scaled to w x h pixels
    render(svg_path, png_path, zoom=2)      at twice the document's size
    render_text(svg_text, svg_path, png_path, ...)
                                            writes the SVG first, then renders it
"""

import ctypes
import math

# cairo's format of 32-bit pixels with alpha, premultiplied.
CAIRO_FORMAT_ARGB32 = 0
# rsvg-convert's resolution: a length in points, millimetres or inches
# becomes as many pixels as it would there.
DPI = 96.0


class _Rectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double),
                ("width", ctypes.c_double), ("height", ctypes.c_double)]


class _Error(ctypes.Structure):
    _fields_ = [("domain", ctypes.c_uint32), ("code", ctypes.c_int), ("message", ctypes.c_char_p)]


def _declare(library, name, result, arguments):
    function = getattr(library, name)
    function.restype = result
    function.argtypes = arguments
    return function


class _Libraries:
    """The functions used, with their C types, loaded on first use."""

    def __init__(self):
        rsvg = ctypes.CDLL("librsvg-2.so.2")
        cairo = ctypes.CDLL("libcairo.so.2")
        glib = ctypes.CDLL("libglib-2.0.so.0")
        gobject = ctypes.CDLL("libgobject-2.0.so.0")
        pointer, double_p = ctypes.c_void_p, ctypes.POINTER(ctypes.c_double)
        error_p = ctypes.POINTER(ctypes.POINTER(_Error))
        self.new_from_file = _declare(rsvg, "rsvg_handle_new_from_file", pointer, [ctypes.c_char_p, error_p])
        self.set_dpi = _declare(rsvg, "rsvg_handle_set_dpi", None, [pointer, ctypes.c_double])
        self.intrinsic_size = _declare(rsvg, "rsvg_handle_get_intrinsic_size_in_pixels", ctypes.c_int,
                                       [pointer, double_p, double_p])
        self.render_document = _declare(rsvg, "rsvg_handle_render_document", ctypes.c_int,
                                        [pointer, pointer, ctypes.POINTER(_Rectangle), error_p])
        self.unref = _declare(gobject, "g_object_unref", None, [pointer])
        self.error_free = _declare(glib, "g_error_free", None, [ctypes.POINTER(_Error)])
        self.surface_create = _declare(cairo, "cairo_image_surface_create", pointer,
                                       [ctypes.c_int, ctypes.c_int, ctypes.c_int])
        self.surface_status = _declare(cairo, "cairo_surface_status", ctypes.c_int, [pointer])
        self.surface_destroy = _declare(cairo, "cairo_surface_destroy", None, [pointer])
        self.write_to_png = _declare(cairo, "cairo_surface_write_to_png", ctypes.c_int, [pointer, ctypes.c_char_p])
        self.create = _declare(cairo, "cairo_create", pointer, [pointer])
        self.destroy = _declare(cairo, "cairo_destroy", None, [pointer])
        self.scale = _declare(cairo, "cairo_scale", None, [pointer, ctypes.c_double, ctypes.c_double])
        self.status_to_string = _declare(cairo, "cairo_status_to_string", ctypes.c_char_p, [ctypes.c_int])


_libraries = None


def _get():
    global _libraries
    if _libraries is None:
        _libraries = _Libraries()
    return _libraries


def _raise(lib, error, svg_path):
    message = error.contents.message.decode("utf-8", "replace") if error else "unknown error"
    if error:
        lib.error_free(error)
    raise RuntimeError("%s: %s" % (svg_path, message))


def render(svg_path, png_path, size=None, zoom=1.0):
    """Renders `svg_path` to `png_path`: at `size` (width, height) when given,
    else at the document's own size times `zoom`."""
    lib = _get()
    error = ctypes.POINTER(_Error)()
    handle = lib.new_from_file(svg_path.encode(), ctypes.byref(error))
    if not handle:
        _raise(lib, error, svg_path)
    surface = context = None
    try:
        lib.set_dpi(handle, DPI)
        width, height = ctypes.c_double(), ctypes.c_double()
        if not lib.intrinsic_size(handle, ctypes.byref(width), ctypes.byref(height)):
            raise RuntimeError("%s: the document gives no size in pixels" % svg_path)
        if size is None:
            size = (math.ceil(width.value * zoom), math.ceil(height.value * zoom))
        surface = lib.surface_create(CAIRO_FORMAT_ARGB32, size[0], size[1])
        status = lib.surface_status(surface)
        if status != 0:
            raise RuntimeError("%s: %s" % (svg_path, lib.status_to_string(status).decode()))
        context = lib.create(surface)
        lib.scale(context, size[0] / width.value, size[1] / height.value)
        viewport = _Rectangle(0.0, 0.0, width.value, height.value)
        if not lib.render_document(handle, context, ctypes.byref(viewport), ctypes.byref(error)):
            _raise(lib, error, svg_path)
        status = lib.write_to_png(surface, png_path.encode())
        if status != 0:
            raise RuntimeError("%s: %s" % (png_path, lib.status_to_string(status).decode()))
    finally:
        if context:
            lib.destroy(context)
        if surface:
            lib.surface_destroy(surface)
        lib.unref(handle)


def render_text(svg_text, svg_path, png_path, size=None, zoom=1.0):
    """Writes `svg_text` to `svg_path`, kept for looking at, and renders it as
    render() does."""
    with open(svg_path, "w", encoding="ascii") as stream:
        stream.write(svg_text)
    render(svg_path, png_path, size, zoom)
