// The library is made of its subsystems' archives; this unit only gives the target a source.
