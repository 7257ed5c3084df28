# Which code folders each folder builds on: the folders whose headers it may include, and the
# libraries it links. The build (CMakeLists.txt) and the include check (cmake/CheckLayers.cmake)
# both read this one list, so the two cannot drift apart. A folder may always include itself.
#
# List the folders in an order where each comes after everything it builds on.
set(DOJO_FOLDERS engine platform kit records server shell fighters statemachine items social combat tools
  training progression world hud startup scene app)

set(DOJO_DEPENDS_engine)
set(DOJO_DEPENDS_platform engine)
set(DOJO_DEPENDS_kit engine platform)
# Plain records that the server client and the features share.
set(DOJO_DEPENDS_records engine kit)
# The server client: the call queue, the readers, the records and the typed calls.
set(DOJO_DEPENDS_server engine platform kit records)
# The features, one folder per subsystem; each calls the server functions it needs.
set(DOJO_DEPENDS_shell engine platform kit records server)
set(DOJO_DEPENDS_fighters engine platform kit records server shell)
set(DOJO_DEPENDS_statemachine engine kit records server shell fighters)
# The item grid's preview plays the moves as the state machine's states do.
set(DOJO_DEPENDS_items engine platform kit records server shell fighters statemachine)
set(DOJO_DEPENDS_social engine platform kit records server shell fighters items)
set(DOJO_DEPENDS_combat engine platform kit records server shell fighters statemachine items social)
# The trailer and developer tools, which steer and switch the fighters and the combat stage.
set(DOJO_DEPENDS_tools engine platform kit records shell fighters statemachine combat server items social)
set(DOJO_DEPENDS_training engine platform kit records server shell fighters statemachine items combat)
# The achievement tracker counts the moves the state machine announces.
set(DOJO_DEPENDS_progression engine platform kit records server shell fighters statemachine items social combat
  training)
set(DOJO_DEPENDS_world engine platform kit records server shell fighters statemachine items social combat training
  progression)
set(DOJO_DEPENDS_hud engine kit records server shell fighters)
# The start-up screens and the check-in, which touch every subsystem.
set(DOJO_DEPENDS_startup engine platform kit records server shell fighters statemachine items social combat tools
  training progression world hud)
# The order in which services and places are built, and the program.
set(DOJO_DEPENDS_scene engine platform kit records server shell fighters statemachine items social combat tools
  training progression world hud startup)
set(DOJO_DEPENDS_app engine platform kit scene)
