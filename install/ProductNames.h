// The names of the server's own programs, files and settings that the configuration routines
// write or hand on, in one place: its watchdog, gateway files and console icons, its Java,
// servlet and search files. They belong to the server's packages, not to this installer; these
// are the names this installer writes, and the README lists them.
#pragma once

namespace installer {

// The server's watchdog program, handed to makeScript as BIN= for the start script.
constexpr const char* kWatchdogProgram = "brevenor-watchdog";

// The server's directory-gateway configuration files, copied from bin/https/install/misc into
// the administration server's config folder.
constexpr const char* kDirectoryGatewayFiles[] = {
    "gateway.conf", "gateway-search.conf", "gateway-entry.conf", "gateway-templates.conf", "gateway-locale.conf",
};

// The host-name pattern of the administration server's admdns parameter: every host, as its
// admip parameter ("*") has every address.
constexpr const char* kAdminHostPattern = "*";

// The URL prefix under which an instance serves the console icons.
constexpr const char* kConsoleIconsPrefix = "/console-icons";

// The indentation of the prompt line in an instance's generated ACL file.
constexpr const char* kAclPromptIndent = "  ";


// The server's Java archives in "<root>/bin/https/jar", in class-path order (VTBS_CLASSPATH).
constexpr const char* kServerJavaArchives[] = {
    "vbsserver.jar", "vbsservlet.jar", "vbsjsp.jar",    "vbsadmin.jar",
    "vbssearch.jar", "vbsldap.jar",    "vbsnaming.jar", "vbsorb.jar",
};

// The sample beans archive in "<root>/plugins/samples/servlets/beans", first on jvm.classpath.
constexpr const char* kSampleBeansArchive = "vbsbeans.jar";

// The three archives of "<root>/bin/https/jar" that follow it on jvm.classpath.
constexpr const char* kJvmClassPathArchives[] = {"vbsserver.jar", "vbsservlet.jar", "vbsjsp.jar"};

// The example session manager named in the comments of servlets.properties.
constexpr const char* kExampleSessionManager = "com.vantrope.brevenor.servlet.ExampleSessionManager";

// The search loader library in "<root>/plugins/search/bin", without its ".so".
constexpr const char* kSearchLoaderLibrary = "libvbsloader";

// The document converter program in "<root>/bin/https/admin/bin".
constexpr const char* kDocumentConverter = "vbsconvert";

// The machine architecture of the Java runtime's library folders.
constexpr const char* kJavaArchitecture = "sparc";

}  // namespace installer
