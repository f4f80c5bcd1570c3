# The disc reader verifies audio through the cdparanoia library (Debian's libcdparanoia-dev
# ships it as static libraries).
find_library(CDDA_PARANOIA_LIBRARY NAMES cdda_paranoia REQUIRED)
find_library(CDDA_INTERFACE_LIBRARY NAMES cdda_interface REQUIRED)
target_link_libraries(engine PUBLIC ${CDDA_PARANOIA_LIBRARY} ${CDDA_INTERFACE_LIBRARY} m)
