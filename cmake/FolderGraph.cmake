# Which code folders each folder builds on: the folders whose headers it may include, and the
# libraries it links. The build (CMakeLists.txt) and the include check (cmake/CheckLayers.cmake)
# both read this one list, so the two cannot drift apart. A folder may always include itself.
#
# List the folders in an order where each comes after everything it builds on.
set(DOJO_FOLDERS engine platform kit records shell fighters statemachine combat training items
  progression world social hud server scene app)

set(DOJO_DEPENDS_engine)
set(DOJO_DEPENDS_platform engine)
set(DOJO_DEPENDS_kit engine platform)
# Plain records that the server client and the features share.
set(DOJO_DEPENDS_records engine kit)
# The server client.
set(DOJO_DEPENDS_server engine platform kit records shell fighters statemachine combat training items progression world social)
# The features, one folder per subsystem.
set(DOJO_DEPENDS_shell engine platform kit records)
set(DOJO_DEPENDS_fighters engine kit records shell)
set(DOJO_DEPENDS_statemachine engine kit records shell fighters)
set(DOJO_DEPENDS_combat engine kit records fighters)
set(DOJO_DEPENDS_training engine kit records fighters)
set(DOJO_DEPENDS_items engine kit records fighters)
set(DOJO_DEPENDS_progression engine records shell fighters)
set(DOJO_DEPENDS_world engine records shell)
set(DOJO_DEPENDS_social engine shell fighters)
set(DOJO_DEPENDS_hud engine kit shell fighters)
# The order in which services and places are built, and the program.
set(DOJO_DEPENDS_scene engine platform kit shell fighters statemachine combat items progression world social server)
set(DOJO_DEPENDS_app engine platform kit scene)
