# Installation where a Debian system expects the files (GNUInstallDirs), and
# the Debian packages made from it by CPack (cpack -G DEB in the build tree).
#
#   component  package                    what
#   runtime    norda-ven111               plug-in (libdir/norda/libven111.so), the
#                                         database layer (libdir/libnordadb.so.0),
#                                         report layouts, language tables, contracts
#   tools      norda-ven111-tools         ven111-report, ven111-services,
#                                         ven111-demo-db, ven111-demo-host
#   dev        norda-ven111-dev           include/norda/*.h, libnordadb.so
#   postgres   norda-ven111-postgresql    the host database's PostgreSQL scripts
#
# Installed programs carry no RPATH: the layer sits in the system's library
# directory; a host finds the plug-in by its full path (see README, Install).
# Debian's own prefix unless one is given: GNUInstallDirs then puts libraries
# in lib/<multiarch>.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install prefix" FORCE)
endif()
include(GNUInstallDirs)

set(NORDA_PLUGIN_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/norda)
set(NORDA_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/norda-ven111)
set(NORDA_DOC_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/doc)

if(TARGET nordadb)
  set_target_properties(nordadb PROPERTIES VERSION ${PROJECT_VERSION}.0 SOVERSION 0)
  install(TARGETS nordadb
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
  install(FILES include/nordadb.h include/ven111_plugin.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/norda COMPONENT dev)
endif()
if(TARGET ven111)
  install(TARGETS ven111 LIBRARY DESTINATION ${NORDA_PLUGIN_INSTALL_DIR} COMPONENT runtime)
endif()

# What the programs have compiled in, as files: the layouts and language
# tables to read or translate, the contracts to check against a service.
install(FILES reports/ven111/layout/pprelatorio.json errors/layout/relatorio.json
  DESTINATION ${NORDA_DATA_INSTALL_DIR}/layouts COMPONENT runtime)
install(FILES reportframe/resources/language/tf_print_form5.json platform/ui/resources/messagebox.json
  DESTINATION ${NORDA_DATA_INSTALL_DIR}/languages COMPONENT runtime)
install(DIRECTORY services/ DESTINATION ${NORDA_DATA_INSTALL_DIR}/contracts COMPONENT runtime
  FILES_MATCHING PATTERN "*.contract" PATTERN "CONTRACTS.md")
install(FILES platform/db/postgres/ora_dialect.sql host/database/postgres/schema.sql
              host/database/postgres/routines.sql host/database/README.md
  DESTINATION ${NORDA_DATA_INSTALL_DIR}/postgresql COMPONENT postgres)

foreach(tool ven111-report ven111-services ven111-demo-db ven111-demo-host)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
  endif()
endforeach()
if(TARGET ven111-demo-host)
  # The demo host looks for the plug-in beside its build tree and, installed,
  # in the plug-in folder relative to its own.
  file(RELATIVE_PATH plugin_from_bin /${CMAKE_INSTALL_BINDIR} /${NORDA_PLUGIN_INSTALL_DIR})
  target_compile_definitions(ven111-demo-host PRIVATE NORDA_INSTALLED_PLUGIN_DIR="${plugin_from_bin}")
endif()

# ---- Debian packages -------------------------------------------------------------

# Every package gets its copyright and changelog, as Debian wants them.
set(NORDA_PACKAGES runtime:norda-ven111 tools:norda-ven111-tools dev:norda-ven111-dev
                   postgres:norda-ven111-postgresql)
string(TIMESTAMP NORDA_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/debian/changelog)
foreach(entry ${NORDA_PACKAGES})
  string(REPLACE ":" ";" pair ${entry})
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
    DESTINATION ${NORDA_DOC_INSTALL_DIR}/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norda-ven111)
set(CPACK_PACKAGE_VENDOR "Norda")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Norda maintainers <maintainers@users.noreply.c-seed-b1e0a436.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime tools dev postgres)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libnordadb comes with norda-ven111 itself: dpkg-shlibdeps reads it from the
# build tree, and the tools' dependency on it is the component's.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME norda-ven111)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The library cache through dpkg's ldconfig trigger; the scripts stand in
# for the ones CPack would write to call ldconfig itself.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers
    ${CMAKE_CURRENT_LIST_DIR}/debian/postinst ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "VEN111 commission report plug-in for the Norda ERP
The report plug-in (libven111.so, loaded by the ERP with dlopen) with its
filter window, preview, PDF and spreadsheet export, and the database layer
libnordadb (Oracle SQL on SQLite files and PostgreSQL servers) that host and
plug-in share. Report layouts, language tables and service contracts are
installed under /usr/share/norda-ven111.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME norda-ven111-tools)
set(CPACK_COMPONENT_TOOLS_DEPENDS runtime)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "command-line tools of the VEN111 commission report
ven111-report writes the commission report as PDF, workbook and CSV without a
window (for scheduled runs), ven111-services inspects and calls the outside
SOAP services, ven111-demo-db builds a demo host database (SQLite file or
PostgreSQL), and ven111-demo-host loads the plug-in as the ERP does.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME norda-ven111-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS runtime)
set(CPACK_COMPONENT_DEV_DESCRIPTION "development files of the VEN111 plug-in and its database layer
C headers of the plug-in's exports (ven111_plugin.h) and of the database
layer's C interface (nordadb.h), with the link to libnordadb, for host
applications that open the database and load the plug-in.")

set(CPACK_DEBIAN_POSTGRES_PACKAGE_NAME norda-ven111-postgresql)
set(CPACK_DEBIAN_POSTGRES_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_POSTGRES_PACKAGE_SECTION database)
set(CPACK_COMPONENT_POSTGRES_DESCRIPTION "PostgreSQL scripts of the Norda host database
The host database's schema, host routines, session lists and the database
layer's Oracle functions for a PostgreSQL 15 server, as the VEN111 plug-in
and its tools expect them (ven111-demo-db installs the same objects).")

include(CPack)
