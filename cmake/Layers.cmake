# The layer diagram, bottom to top: every library of ours and what it may use. A layer may use only
# layers written before it, and everything they may use in turn. The configure step links each
# library to the libraries it names here (third-party libraries stay in its folder's
# CMakeLists.txt), and scripts/test runs cmake/CheckLayers.cmake, which fails on an `#include`
# that reaches a layer its file's layer may not use. Tests of a layer may use what the layer may
# use, and the helpers in tests/support.

# Our stand-ins for the target platform's services: the system services every layer may reach
# (no display, no fonts).
qx_layer(platform_system platform/system)
qx_layer(platform_registry platform/registry)
qx_layer(platform_vmath platform/vmath)
qx_layer(platform_http platform/http)
qx_layer(platform_rewire platform/rewire)
# The shared-data library's C interface; the library itself is a shared object in its folder.
qx_layer(platform_datamux platform/datamux)

# The base library.
qx_layer(QxBase QxBase USES platform_system platform_registry platform_vmath platform_http)

# The window system with its X11 backend (X11, Xext, Xrandr, FreeType, fontconfig): only the
# editor's layers, the hosts that show the editor and the messaging's thread inbox use it.
qx_layer(platform_win platform/win USES platform_system)

# The selector protocol between a host and the library, as a plug-in API's headers are: the
# selectors, their codes and the layouts of their blocks, which both sides include. Headers alone,
# over the base library's thread numbering.
qx_layer(protocol protocol USES QxBase)

# The product's fixed values that the layers above share (the module enumeration).
qx_layer(product product USES QxBase)

qx_layer(controller controller USES QxBase)

# The task system, which re-emits its notifications through controller's signals.
qx_layer(tasks tasks USES controller)

# Channel layouts, below the element framework, which sizes its channel arrays from them.
qx_layer(dsp_layouts dsp/layouts USES QxBase)
qx_layer(dsp_framework dsp/framework USES controller dsp_layouts)
qx_layer(dsp_chain dsp/chain USES dsp_framework tasks)
# The filters and the crossover; the meters filter through them too.
qx_layer(dsp_crossover dsp/crossover USES dsp_framework)
qx_layer(dsp_meter dsp/meter USES dsp_crossover)
qx_layer(dsp_spectrum dsp/spectrum USES dsp_meter)
qx_layer(dsp_imager dsp/imager USES dsp_chain dsp_spectrum dsp_crossover product)

qx_layer(analytics analytics USES QxBase)
# The editor's core: windows, the canvas, graphics, the platform layer under them and the palette
# tables, with the history and options controllers that the instance context keeps. A window
# paints through its frame's draw context and reads its canvas's style sheet and palette, while a
# canvas lists its frames and a host window paints its frame: they call each other, so their
# folders make one library. It names nothing above it: what the controls and the design tools
# bring to a canvas (their creators, every frame's design tool) they install from above.
qx_layer(ui ui/core ui/canvas ui/graphics ui/palette ui/platform ui/controllers USES controller platform_win)
# The classic controls: the plain ones, the two styled families and the skin controls, the help
# manager and the file view. They register their window types and creators with the canvas.
qx_layer(ui_controls ui/controls ui/proper ui/skin ui/styled ui/help ui/fileview USES ui)
# Design mode and its tools (the Design Aid, the window maker, tree and property editor, the pixel
# loupe, the colour picker and the palette editor), built from the classic controls; they install
# every frame's design tool and the canvas's palette editor and Design Aid.
qx_layer(design design USES ui_controls)
# The flex view framework: every view is mirrored by a classic backing window, which the frame
# positions, paints and feeds with input, so flex sits on top of the editor's core.
qx_layer(flex flex USES ui)
# The developer console runs its commands on the editor: the window core, the canvas, the message
# boxes and the design objects, and the DSP set of the instance it serves.
qx_layer(console console USES design dsp_chain)

# The messaging between instances, one folder of context's below the editor: the remote key-value
# coding, the message client over the shared-data library, the transport, whose deliveries reach
# the instance's thread through the window system's message queue, and the meter publishing.
qx_layer(context_messaging context/messaging USES controller platform_datamux platform_win dsp_spectrum)
# The instance context registers its key-value roots with the editor's canvas, makes the
# instance's bypass and auto-gain controller over the product's DSP set and publishes the
# spectrum and stream meters' results to siblings through the messaging; its help topics are the
# help manager's.
qx_layer(context context USES controller product platform_datamux ui_controls dsp_imager context_messaging)
# The options views (the history window and adaptor, the option tabs and their pages) read the
# global element and the imager's elements of the DSP set and the instance context; the keyboard
# handler's keys switch design mode.
qx_layer(views_options views/options USES context design)
# Meter windows' side of the result streams: binding by key path, and the data-stream FIFO. It
# sees dsp_meter for the result types and providers only.
qx_layer(views_meters views/meters USES ui_controls dsp_meter)
# The editor's main window, the shell and the classic windows inside the flex tree; the I/O
# windows hold the I/O panel of views/meters.
# The headless picture's message is the protocol's.
qx_layer(views_shell views/shell USES flex context console views_meters views_options protocol)
# The imager page, over the module page base of the shell; it finds its elements in the DSP set.
qx_layer(views_imager views/imager USES views_shell views_meters dsp_chain)
# The spectrum display over the spectrum results.
qx_layer(views_spectrum views/spectrum USES views_meters dsp_spectrum)
# The module controls' layout type names, registered last by the editor's main window over the
# controls they name.
qx_layer(views_modules views/modules USES views_imager views_spectrum)
# The editor's main window over the shell, the module pages and their control types; its start-up
# report goes to the instance's analytics.
qx_layer(views_main views/main USES views_modules analytics)
# The plug-in's idle work runs on the editor core's simple timer, inside the UI guard.
qx_layer(plugin plugin USES context dsp_imager analytics flex platform_rewire ui views_main protocol)
qx_layer(PelluxImager plugin/library USES plugin)

# Host-side code drives the library from outside, through its exported entry: it may use the
# base library's headers and the protocol's, never plugin/.
qx_layer(host host USES QxBase protocol)
# The LV2 plug-in is a host of the library too: it drives the library through its exported entry
# behind LV2's ports, state and editor, and never sees plugin/.
qx_layer(pellux_lv2 lv2 USES host platform_win)
# The protocol tests drive the shared library through its exported entry, as a host does.
qx_layer_tests(plugin USES host)
# The meters' product path: an instance of the product feeding a bound meter window.
qx_layer_tests(views_meters USES plugin host)
# The imager page over the product's own DSP set.
qx_layer_tests(views_imager USES plugin host)
# The layout meters' product path: the real phase meter and spectrum behind the layout types.
qx_layer_tests(views_modules USES plugin host)
# The component main window on the product's instance.
qx_layer_tests(views_main USES plugin host)
# The options views over the product's instance and its DSP set.
qx_layer_tests(views_options USES plugin host)
# The instances of the product meeting each other, through the exported entry and linked in.
qx_layer_tests(context USES plugin host)

# Built and run at build time, before any library of ours exists.
qx_layer(qx_archive_writer tools/archive)
# The archive's images, drawn and encoded at build time and written as the packer writes; the
# editor core's tests encode the PNGs they decode with the same writer.
qx_layer(qx_image_writer tools/images USES qx_archive_writer)
# pellux-host drives the library from outside; its window's icon is drawn by the image tool's
# figures.
qx_layer(pellux_host tools/host PROGRAMS USES host platform_win qx_image_writer)
# The FFT planner's answers for the stand-in's real transforms, recorded at build time from its
# header alone.
qx_layer(qx_fft_wisdom tools/fftwisdom PROGRAMS USES platform_vmath)
qx_layer_tests(ui USES qx_image_writer)
qx_layer_tests(ui_controls USES qx_image_writer)

# The LV2 test host speaks the LV2 headers, whose include paths ("lv2/...") are the LV2 layer's.
qx_layer(test_support tests/support PROGRAMS USES plugin host pellux_lv2)
# The editor benches open the product's editor as the main window's tests do.
qx_layer(bench bench PROGRAMS USES plugin host ui views_meters views_shell views_modules views_main test_support)
