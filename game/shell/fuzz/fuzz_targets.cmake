# Fuzz targets kept wholly in this folder (read by kq_fuzz after the folder's first target).
# The options, highscore, saved-game and properties files through the game's own start on the
# headless GL context; seeds from the game's record writers. A start, three frames and a destroy
# an input, about ten inputs a second: a sixteenth of the brief runs (this file is read in
# kq_fuzz's scope, so the change ends with it).
math(EXPR KQ_FUZZ_RUNS "${KQ_FUZZ_RUNS} / 16")
add_executable(vaylo_options_seeds ${CMAKE_CURRENT_LIST_DIR}/options_seeds.cpp)
target_include_directories(vaylo_options_seeds PRIVATE
  ${PROJECT_SOURCE_DIR}/game/foundation/tests)
target_link_libraries(vaylo_options_seeds PRIVATE
  "$<LINK_GROUP:RESCAN,game_ui,game_foundation,game_graphics,game_shell,game_flight>"
  game_pack_writer kq_testing)
kq_fuzz(game_options_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/options_fuzz.cpp
        LIBS "$<LINK_GROUP:RESCAN,game_ui,game_foundation,game_graphics,game_shell,game_flight>"
             game_shell_pack kq_testing
        SEED_TOOL vaylo_options_seeds)
target_include_directories(game_options_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/game/foundation/tests)
