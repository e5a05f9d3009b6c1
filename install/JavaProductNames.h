// The names of the server's own Java, servlet and search files that the generated configuration
// refers to. They belong to the server's packages, not to this installer; these are the names
// this installer writes.
#pragma once

namespace installer {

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
