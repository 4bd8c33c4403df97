# Fuzz targets kept wholly in this folder (read by kq_fuzz after the folder's first target).
# A pack's font through CFTFont and its glyph cache on the headless GL context; seeds are the
# Debian DejaVu faces. About forty inputs a second: a quarter of the brief runs (this file is read
# in kq_fuzz's scope, so the change ends with it).
math(EXPR KQ_FUZZ_RUNS "${KQ_FUZZ_RUNS} / 4")
add_executable(vaylo_font_seeds ${CMAKE_CURRENT_LIST_DIR}/font_seeds.cpp)
kq_fuzz(game_font_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_fuzz.cpp
        LIBS "$<LINK_GROUP:RESCAN,game_foundation,game_graphics,game_shell,game_flight>"
             game_pack_writer kq_testing
        SEED_TOOL vaylo_font_seeds)
