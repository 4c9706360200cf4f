# SPDX-License-Identifier: GPL-3.0-or-later
# The twelve built-in alarm sounds. They are synthesised at build time by a small generator of
# ours and compiled into the program's own resources under ":/res/sounds/<NAME>.wav".
set(tavrel_sound_names ACTION BIRD_SING CHIME1 CHIME2 FANFARE1 FANFARE2 FUNNY GUNFIRE
    RIGHTANSWER SIREN SOUND1 TELEPHONE)
set(tavrel_sound_dir ${CMAKE_CURRENT_BINARY_DIR}/sounds)
set(tavrel_sound_files "")
foreach(sound ${tavrel_sound_names})
  list(APPEND tavrel_sound_files ${tavrel_sound_dir}/${sound}.wav)
endforeach()

add_executable(tavrel_sound_generator ${CMAKE_CURRENT_LIST_DIR}/SoundGenerator.cpp)
add_custom_command(
  OUTPUT ${tavrel_sound_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${tavrel_sound_dir}
  COMMAND tavrel_sound_generator ${tavrel_sound_dir}
  DEPENDS tavrel_sound_generator
  COMMENT "Synthesising the built-in sounds"
  VERBATIM)
set_source_files_properties(${tavrel_sound_files} PROPERTIES GENERATED TRUE)
qt_add_resources(tavrel_res tavrel_sounds PREFIX "/res/sounds" BASE ${tavrel_sound_dir}
                 FILES ${tavrel_sound_files})
