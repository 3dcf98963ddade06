<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="id">
<context>
    <name>CommandLine</name>
    <message>
        <source>Bekerja di folder stasiun DIR (dibuat bila belum ada) alih-alih folder saat ini.</source>
        <translation>Work in the station folder DIR (made when missing) instead of the current folder.</translation>
    </message>
    <message>
        <source>Bahasa tampilan: id atau en.</source>
        <translation>Language of the windows: id or en.</translation>
    </message>
    <message>
        <source>Opsi tidak dikenal: %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <source>Argumen tidak dikenal: %1</source>
        <translation>Unexpected argument: %1</translation>
    </message>
    <message>
        <source>Bahasa tidak dikenal: %1 (id atau en)</source>
        <translation>Unknown language: %1 (id or en)</translation>
    </message>
    <message>
        <source>Folder stasiun kosong.</source>
        <translation>The station folder is empty.</translation>
    </message>
    <message>
        <source>Lihat %1 --help.</source>
        <translation>See %1 --help.</translation>
    </message>
    <message>
        <source>Folder stasiun %1 tidak dapat dibuat atau dibuka.</source>
        <translation>The station folder %1 cannot be made or opened.</translation>
    </message>
    <message>
        <source>Logger QSO untuk stasiun event 7ZQK: catat QSO, cari callsign, ekspor ADIF dan cetak logbook.</source>
        <translation>Contact logger of the 7ZQK event station: log contacts, look callsigns up, export ADIF and print the logbook.</translation>
    </message>
    <message>
        <source>Pembuat kartu QSL stasiun event 7ZQK: daftar QSO event dan kartu QSL sebagai PDF.</source>
        <translation>QSL card maker of the 7ZQK event station: the event&apos;s contacts and their QSL cards as PDF files.</translation>
    </message>
    <message>
        <source>Tulis halaman web event ke folder DIR, tanpa jendela.</source>
        <translation>Write the event&apos;s web page into the folder DIR, without a window.</translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>%1 %2

%3

Perangkat lunak bebas di bawah GNU General Public License versi 3 atau (sesuai pilihan Anda) versi yang lebih baru, tanpa jaminan apa pun.

Berjalan dengan %4.</source>
        <translation>%1 %2

%3

Free software under the GNU General Public License, version 3 or (at your option) any later version, without any warranty.

Running with %4.</translation>
    </message>
    <message>
        <source>&amp;Keluar</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>&amp;Bantuan</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Panduan</source>
        <translation>&amp;Manual</translation>
    </message>
    <message>
        <source>README tidak ditemukan</source>
        <translation>the README was not found</translation>
    </message>
    <message>
        <source>Gagal membuka panduan: %1</source>
        <translation>Could not open the manual: %1</translation>
    </message>
    <message>
        <source>&amp;Tentang %1</source>
        <translation>&amp;About %1</translation>
    </message>
    <message>
        <source>Tentang %1</source>
        <translation>About %1</translation>
    </message>
</context>
<context>
    <name>common_ui::StepProgress</name>
    <message>
        <source>Batal</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>logger::ContactTableModel</name>
    <message>
        <source>Hapus</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Ditolak server: %1</source>
        <translation>Refused by the server: %1</translation>
    </message>
    <message>
        <source>Tidak ada di server: dicatat stasiun lain, disimpan sampai server menyatakannya dihapus</source>
        <translation>Not on the server: logged by another station, kept until the server says it was removed</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NO</translation>
    </message>
    <message>
        <source>CALLSIGN</source>
        <translation>CALLSIGN</translation>
    </message>
    <message>
        <source>NAMA PEMILIK</source>
        <translation>HOLDER NAME</translation>
    </message>
    <message>
        <source>PROVINSI</source>
        <translation>PROVINCE</translation>
    </message>
    <message>
        <source>OPERATOR</source>
        <translation>OPERATOR</translation>
    </message>
    <message>
        <source>DATE</source>
        <translation>DATE</translation>
    </message>
    <message>
        <source>BAND</source>
        <translation>BAND</translation>
    </message>
    <message>
        <source>MODE</source>
        <translation>MODE</translation>
    </message>
    <message>
        <source>FREQ</source>
        <translation>FREQ</translation>
    </message>
    <message>
        <source>RS</source>
        <translation>RS</translation>
    </message>
    <message>
        <source>AKSI</source>
        <translation>ACTION</translation>
    </message>
</context>
<context>
    <name>logger::DigitalStatus</name>
    <message>
        <source>UDP: </source>
        <translation>UDP: </translation>
    </message>
    <message>
        <source>UDP %1:%2 tidak dapat dibuka: %3</source>
        <translation>UDP %1:%2 cannot be opened: %3</translation>
    </message>
</context>
<context>
    <name>logger::EditWindow</name>
    <message>
        <source>Callsign</source>
        <translation>Callsign</translation>
    </message>
    <message>
        <source>Nama</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Provinsi</source>
        <translation>Province</translation>
    </message>
    <message>
        <source>Tanggal UTC (YYYYMMDD)</source>
        <translation>UTC date (YYYYMMDD)</translation>
    </message>
    <message>
        <source>Waktu UTC (HHMMSS)</source>
        <translation>UTC time (HHMMSS)</translation>
    </message>
    <message>
        <source>Selesai UTC (HHMMSS)</source>
        <translation>UTC end (HHMMSS)</translation>
    </message>
    <message>
        <source>Band</source>
        <translation>Band</translation>
    </message>
    <message>
        <source>Frekuensi (MHz)</source>
        <translation>Frequency (MHz)</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>RST Kirim</source>
        <translation>RST sent</translation>
    </message>
    <message>
        <source>RST Terima</source>
        <translation>RST received</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Grid</translation>
    </message>
    <message>
        <source>Edit QSO %1 (no. %2)</source>
        <translation>Edit QSO %1 (no. %2)</translation>
    </message>
    <message>
        <source>Batal</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Simpan</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>logger::LoggerApp</name>
    <message>
        <source>ADIF QSO LOGGER</source>
        <translation>ADIF QSO LOGGER</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Gagal membaca settings: %1</source>
        <translation>Could not read the settings: %1</translation>
    </message>
    <message>
        <source>Gagal menyimpan settings: %1</source>
        <translation>Could not save the settings: %1</translation>
    </message>
    <message>
        <source>Logger - %1 | EVENT: %2</source>
        <translation>Logger - %1 | EVENT: %2</translation>
    </message>
    <message>
        <source>Peringatan</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Nama Event tidak valid: %1
Log memakai event %2.</source>
        <translation>Invalid event name: %1
The log uses event %2.</translation>
    </message>
    <message>
        <source>File Tidak Ditemukan</source>
        <translation>File Not Found</translation>
    </message>
    <message>
        <source>File &apos;%1&apos; tidak ditemukan di folder aplikasi.</source>
        <translation>File &apos;%1&apos; was not found in the program&apos;s folder.</translation>
    </message>
    <message>
        <source>Gagal membuka aplikasi QSL: %1</source>
        <translation>Could not open the QSL program: %1</translation>
    </message>
    <message>
        <source>lakukan setting terlebih dahulu</source>
        <translation>set up the station first</translation>
    </message>
    <message>
        <source> tersimpan</source>
        <translation> saved</translation>
    </message>
    <message>
        <source> duplikat, tidak disimpan</source>
        <translation> duplicate, not saved</translation>
    </message>
    <message>
        <source> tidak disimpan: </source>
        <translation> not saved: </translation>
    </message>
    <message>
        <source>Nama: -</source>
        <translation>Name: -</translation>
    </message>
    <message>
        <source>Provinsi: -</source>
        <translation>Province: -</translation>
    </message>
    <message>
        <source>Konfigurasi Diperlukan</source>
        <translation>Settings Needed</translation>
    </message>
    <message>
        <source>Lakukan setting terlebih dahulu!</source>
        <translation>Set up the station first!</translation>
    </message>
    <message>
        <source>File log tidak dapat dibaca dan telah dipindahkan ke:
%1</source>
        <translation>The log file could not be read and was moved to:
%1</translation>
    </message>
    <message>
        <source>Data Duplikat</source>
        <translation>Duplicate Contact</translation>
    </message>
    <message>
        <source>Data dengan %1 sudah tersimpan pada %2</source>
        <translation>A contact with %1 was already saved at %2</translation>
    </message>
    <message>
        <source>Gagal menyimpan QSO: %1</source>
        <translation>Could not save the QSO: %1</translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>Error: </translation>
    </message>
    <message>
        <source>Nama: </source>
        <translation>Name: </translation>
    </message>
    <message>
        <source>Mencari di SDPPI...</source>
        <translation>Searching SDPPI...</translation>
    </message>
    <message>
        <source>Nama: %1 (SDPPI)</source>
        <translation>Name: %1 (SDPPI)</translation>
    </message>
    <message>
        <source>Nama: Tidak Ditemukan</source>
        <translation>Name: Not Found</translation>
    </message>
    <message>
        <source>Error Koneksi SDPPI (HTTP %1)</source>
        <translation>SDPPI Connection Error (HTTP %1)</translation>
    </message>
    <message>
        <source>Error Koneksi SDPPI</source>
        <translation>SDPPI Connection Error</translation>
    </message>
    <message>
        <source>Provinsi: </source>
        <translation>Province: </translation>
    </message>
    <message>
        <source>7ZQK LOGGER AMATIR</source>
        <translation>7ZQK AMATEUR LOGGER</translation>
    </message>
    <message>
        <source>CALLSIGN LAWAN</source>
        <translation>THEIR CALLSIGN</translation>
    </message>
    <message>
        <source>CARI</source>
        <translation>LOOK UP</translation>
    </message>
    <message>
        <source>SENT</source>
        <translation>SENT</translation>
    </message>
    <message>
        <source>RCVD</source>
        <translation>RCVD</translation>
    </message>
    <message>
        <source>SAVE QSO</source>
        <translation>SAVE QSO</translation>
    </message>
    <message>
        <source>Generate QSL</source>
        <translation>Generate QSL</translation>
    </message>
    <message>
        <source>Create PDF</source>
        <translation>Create PDF</translation>
    </message>
    <message>
        <source>Create ADIF</source>
        <translation>Create ADIF</translation>
    </message>
    <message>
        <source>⚙ Settings</source>
        <translation>⚙ Settings</translation>
    </message>
    <message>
        <source>Gagal: %1</source>
        <translation>Failed: %1</translation>
    </message>
    <message>
        <source>Membuat file ADIF...</source>
        <translation>Writing the ADIF file...</translation>
    </message>
    <message>
        <source>Data log JSON tidak ditemukan.</source>
        <translation>The JSON log was not found.</translation>
    </message>
    <message>
        <source>Data JSON masih kosong.</source>
        <translation>The JSON log is still empty.</translation>
    </message>
    <message>
        <source>Gagal generate ADIF: %1</source>
        <translation>Could not write the ADIF file: %1</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>File ADIF berhasil diperbarui!
Lokasi: %1</source>
        <translation>ADIF file updated!
Folder: %1</translation>
    </message>
    <message>
        <source>Membuat PDF...</source>
        <translation>Writing the PDF...</translation>
    </message>
    <message>
        <source>Gagal membuat PDF: %1</source>
        <translation>Could not make the PDF: %1</translation>
    </message>
    <message>
        <source>Belum ada data log untuk dibuatkan PDF.</source>
        <translation>There is no log yet to make a PDF of.</translation>
    </message>
    <message>
        <source>Data log kosong.</source>
        <translation>The log is empty.</translation>
    </message>
    <message>
        <source>PDF Berhasil Disimpan!
File: %1</source>
        <translation>PDF Saved!
File: %1</translation>
    </message>
    <message>
        <source>Data dengan %1 sudah tersimpan pada %2 oleh %3</source>
        <translation>A contact with %1 was already saved at %2 by %3</translation>
    </message>
    <message>
        <source> (operator %1)</source>
        <translation> (operator %1)</translation>
    </message>
    <message>
        <source>Gagal menghapus data: %1</source>
        <translation>Could not delete the contact: %1</translation>
    </message>
    <message>
        <source>Sukses</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>Data QSO telah dihapus.</source>
        <translation>The QSO was deleted.</translation>
    </message>
    <message>
        <source>SERVER BARU: %1 QSO, %2 stasiun</source>
        <translation>NEW SERVER: %1 QSO, %2 stations</translation>
    </message>
    <message>
        <source>SERVER: %1 QSO, %2 stasiun</source>
        <translation>SERVER: %1 QSO, %2 stations</translation>
    </message>
    <message>
        <source>, %1 tidak ada di server</source>
        <translation>, %1 not on the server</translation>
    </message>
    <message>
        <source>SERVER: offline, %1 menunggu</source>
        <translation>SERVER: offline, %1 waiting</translation>
    </message>
    <message>
        <source>Server event ini baru bagi log ini (dibuat ulang, dipulihkan dari cadangan, atau database lain). QSO stasiun ini yang tidak ada di server dikirim ulang; QSO stasiun lain yang tidak ada di server tetap disimpan dan ditandai.</source>
        <translation>This event server is new to this log (made again, restored from a backup, or another database). This station&apos;s QSOs that the server lacks are sent again; other stations&apos; QSOs that the server lacks are kept and marked.</translation>
    </message>
    <message>
        <source>Server event: %1</source>
        <translation>Event server: %1</translation>
    </message>
    <message>
        <source>Gagal menulis file lokal event: %1</source>
        <translation>Could not write the event&apos;s local files: %1</translation>
    </message>
    <message>
        <source>QSO berikut ditolak server dan dipindahkan dari log event ke %1 (ditandai di tabel):
%2</source>
        <translation>The server refused these QSOs; they were moved from the event&apos;s log to %1 (marked in the table):
%2</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Data QSO ini tidak ada lagi di file log. Tabel telah dimuat ulang.</source>
        <translation>This QSO is no longer in the log file. The table was loaded again.</translation>
    </message>
    <message>
        <source>QSO pada event bersama belum dapat diubah dari logger ini.</source>
        <translation>QSOs of a shared event cannot be changed from this logger yet.</translation>
    </message>
    <message>
        <source>File log telah berubah, tidak ada data yang diubah. Tabel telah dimuat ulang.</source>
        <translation>The log file has changed; nothing was changed. The table was loaded again.</translation>
    </message>
    <message>
        <source>Gagal menyimpan perubahan: %1</source>
        <translation>Could not save the change: %1</translation>
    </message>
    <message>
        <source>QSO telah diubah, tetapi file ADIF belum mengikuti: %1
File ADIF akan dibuat ulang saat logger dibuka lagi.</source>
        <translation>The QSO was changed, but the ADIF file did not follow: %1
The ADIF file will be made again when the logger opens next.</translation>
    </message>
    <message>
        <source>Konfirmasi</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Hapus data QSO ini?</source>
        <translation>Delete this QSO?</translation>
    </message>
    <message>
        <source>&amp;Berkas</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Simpan QSO</source>
        <translation>&amp;Save QSO</translation>
    </message>
    <message>
        <source>Buat kartu &amp;QSL</source>
        <translation>Generate &amp;QSL</translation>
    </message>
    <message>
        <source>Buat &amp;PDF logbook</source>
        <translation>Create &amp;PDF</translation>
    </message>
    <message>
        <source>Buat &amp;ADIF</source>
        <translation>Create &amp;ADIF</translation>
    </message>
    <message>
        <source>P&amp;engaturan…</source>
        <translation>&amp;Settings…</translation>
    </message>
    <message>
        <source>7ZQK Logger</source>
        <translation>7ZQK Logger</translation>
    </message>
    <message>
        <source>Logger QSO untuk stasiun event: catat QSO, cari callsign, ekspor ADIF dan cetak logbook.</source>
        <translation>Contact logger of an event station: log contacts, look callsigns up, export ADIF and print the logbook.</translation>
    </message>
    <message>
        <source>Waktu QSO tidak valid: %1
Gunakan YYYYMMDD HHMMSS atau HHMMSS (UTC), tidak lebih dari waktu sekarang.</source>
        <translation>Invalid QSO time: %1
Use YYYYMMDD HHMMSS or HHMMSS (UTC), not later than now.</translation>
    </message>
    <message>
        <source>UTC: sekarang</source>
        <translation>UTC: now</translation>
    </message>
    <message>
        <source>Waktu UTC QSO yang dicatat terlambat: YYYYMMDD HHMMSS, atau HHMMSS untuk hari ini. Kosong: sekarang. (Ctrl+T)</source>
        <translation>UTC time of a QSO logged late: YYYYMMDD HHMMSS, or HHMMSS for today. Empty: now. (Ctrl+T)</translation>
    </message>
    <message>
        <source>Statistik</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>&amp;Sunting</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>Import ADIF</source>
        <translation>Import ADIF</translation>
    </message>
    <message>
        <source>File ADIF (*.adi *.adif *.adx);;Semua file (*)</source>
        <translation>ADIF files (*.adi *.adif *.adx);;All files (*)</translation>
    </message>
    <message>
        <source>Import ADIF belum dapat dilakukan pada event bersama.</source>
        <translation>ADIF import is not yet available for a shared event.</translation>
    </message>
    <message>
        <source>Mengimpor ADIF...</source>
        <translation>Importing ADIF...</translation>
    </message>
    <message>
        <source>Gagal import ADIF: %1</source>
        <translation>ADIF import failed: %1</translation>
    </message>
    <message>
        <source>%1 diimpor, %2 duplikat, %3 ditolak</source>
        <translation>%1 imported, %2 duplicates, %3 refused</translation>
    </message>
    <message>
        <source>Daftar: %1</source>
        <translation>List: %1</translation>
    </message>
    <message>
        <source>File ADIF langsung: %1</source>
        <translation>Live ADIF file: %1</translation>
    </message>
    <message>
        <source>&amp;Import ADIF…</source>
        <translation>&amp;Import ADIF…</translation>
    </message>
</context>
<context>
    <name>logger::RigSettingsRow</name>
    <message>
        <source>Model</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Nomor model Hamlib (2: rigctld)</source>
        <translation>Hamlib model number (2: rigctld)</translation>
    </message>
    <message>
        <source>host:port untuk model 2, atau port serial</source>
        <translation>host:port for model 2, or a serial port</translation>
    </message>
    <message>
        <source>Tes</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Model rig tidak valid: %1</source>
        <translation>Invalid rig model: %1</translation>
    </message>
    <message>
        <source>Menghubungkan...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>%1 MHz %2</source>
        <translation>%1 MHz %2</translation>
    </message>
    <message>
        <source>Gagal: %1</source>
        <translation>Failed: %1</translation>
    </message>
</context>
<context>
    <name>logger::RigStatus</name>
    <message>
        <source>RIG: </source>
        <translation>RIG: </translation>
    </message>
    <message>
        <source>RIG %1 %2 %3</source>
        <translation>RIG %1 %2 %3</translation>
    </message>
    <message>
        <source>RIG: tidak terhubung</source>
        <translation>RIG: not connected</translation>
    </message>
    <message>
        <source>(disimpan sebagai %1)</source>
        <translation>(saved as %1)</translation>
    </message>
</context>
<context>
    <name>logger::SettingsWindow</name>
    <message>
        <source>Station &amp; Event Settings</source>
        <translation>Station &amp; Event Settings</translation>
    </message>
    <message>
        <source>CONFIGURATION</source>
        <translation>CONFIGURATION</translation>
    </message>
    <message>
        <source>Hapus Event</source>
        <translation>Delete Event</translation>
    </message>
    <message>
        <source>Pilih Event Ada :</source>
        <translation>Existing Event :</translation>
    </message>
    <message>
        <source>Misal: HUT_SULTENG</source>
        <translation>E.g. HUT_SULTENG</translation>
    </message>
    <message>
        <source>Buat Event Baru :</source>
        <translation>New Event :</translation>
    </message>
    <message>
        <source>My Call :</source>
        <translation>My Call :</translation>
    </message>
    <message>
        <source>Callsign Operator</source>
        <translation>Operator callsign</translation>
    </message>
    <message>
        <source>Operator :</source>
        <translation>Operator :</translation>
    </message>
    <message>
        <source>My Grid :</source>
        <translation>My Grid :</translation>
    </message>
    <message>
        <source>Mode :</source>
        <translation>Mode :</translation>
    </message>
    <message>
        <source>Band :</source>
        <translation>Band :</translation>
    </message>
    <message>
        <source>Freq (MHz) :</source>
        <translation>Freq (MHz) :</translation>
    </message>
    <message>
        <source>Rig :</source>
        <translation>Rig :</translation>
    </message>
    <message>
        <source>Save &amp;&amp; Switch Event</source>
        <translation>Save &amp;&amp; Switch Event</translation>
    </message>
    <message>
        <source>Server event :</source>
        <translation>Event server :</translation>
    </message>
    <message>
        <source>host=... dbname=... user=...</source>
        <translation>host=... dbname=... user=...</translation>
    </message>
    <message>
        <source>Tes</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Server event kosong: event hanya di file lokal.</source>
        <translation>No event server: the event is in the local files only.</translation>
    </message>
    <message>
        <source>Menghubungi server...</source>
        <translation>Contacting the server...</translation>
    </message>
    <message>
        <source>Peringatan</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>DAILY_LOG adalah log bawaan utama dan tidak boleh dihapus!</source>
        <translation>DAILY_LOG is the main built-in log and cannot be deleted!</translation>
    </message>
    <message>
        <source>Konfirmasi Hapus</source>
        <translation>Confirm Delete</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Gagal menghapus file event: %1</source>
        <translation>Could not delete the event&apos;s files: %1</translation>
    </message>
    <message>
        <source>Sukses</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>Event &apos;%1&apos; berhasil dihapus.</source>
        <translation>Event &apos;%1&apos; deleted.</translation>
    </message>
    <message>
        <source>Nama Event tidak boleh kosong!</source>
        <translation>The event name cannot be empty!</translation>
    </message>
    <message>
        <source>Nama Event tidak valid: %1</source>
        <translation>Invalid event name: %1</translation>
    </message>
    <message>
        <source>Frekuensi tidak valid: %1</source>
        <translation>Invalid frequency: %1</translation>
    </message>
    <message>
        <source>Berlaku saat program dibuka lagi.</source>
        <translation>Takes effect when the program is opened again.</translation>
    </message>
    <message>
        <source>Bahasa :</source>
        <translation>Language :</translation>
    </message>
</context>
<context>
    <name>logger::StatisticsWindow</name>
    <message>
        <source>Statistik - %1</source>
        <translation>Statistics - %1</translation>
    </message>
    <message>
        <source>Statistik %1</source>
        <translation>Statistics %1</translation>
    </message>
    <message>
        <source>Muat ulang</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>kontak</source>
        <translation>contacts</translation>
    </message>
    <message>
        <source>stasiun berbeda</source>
        <translation>different stations</translation>
    </message>
    <message>
        <source>kontak pertama</source>
        <translation>first contact</translation>
    </message>
    <message>
        <source>kontak terakhir</source>
        <translation>last contact</translation>
    </message>
    <message>
        <source>Band dan mode</source>
        <translation>Bands and modes</translation>
    </message>
    <message>
        <source>Membaca log...</source>
        <translation>Reading the log...</translation>
    </message>
    <message>
        <source>Statistik</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>Gagal membaca log: %1</source>
        <translation>Could not read the log: %1</translation>
    </message>
    <message>
        <source>Provinsi</source>
        <translation>Province</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>Kontak per jam (UTC)</source>
        <translation>Contacts per hour (UTC)</translation>
    </message>
    <message>
        <source>Kontak per hari (UTC)</source>
        <translation>Contacts per day (UTC)</translation>
    </message>
    <message>
        <source>Kontak per bulan (UTC)</source>
        <translation>Contacts per month (UTC)</translation>
    </message>
    <message>
        <source>Kontak</source>
        <translation>Contacts</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>Jumlah</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>Lainnya</source>
        <translation>Others</translation>
    </message>
    <message>
        <source>Tidak diketahui</source>
        <translation>Unknown</translation>
    </message>
</context>
<context>
    <name>logger::WsjtxListener</name>
    <message>
        <source>alamat dan port sudah dipakai program lain</source>
        <translation>the address and port are already used by another program</translation>
    </message>
    <message>
        <source>alamat ini bukan milik komputer ini</source>
        <translation>this address does not belong to this computer</translation>
    </message>
    <message>
        <source>izin ditolak (port di bawah 1024?)</source>
        <translation>permission denied (a port below 1024?)</translation>
    </message>
    <message>
        <source>sumber daya sistem habis</source>
        <translation>the system ran out of resources</translation>
    </message>
    <message>
        <source>jenis alamat ini tidak didukung</source>
        <translation>this kind of address is not supported</translation>
    </message>
</context>
<context>
    <name>tandamo</name>
    <message>
        <source>Gagal menerbitkan web: %1</source>
        <translation>Could not publish the web page: %1</translation>
    </message>
    <message>
        <source>Dibatalkan: %1 kartu dibuat; halaman web tidak diubah.</source>
        <translation>Cancelled: %1 cards made; the web page was not changed.</translation>
    </message>
</context>
<context>
    <name>tandamo::BatchRun</name>
    <message>
        <source>PDF QSL SEMUA</source>
        <translation>PDF QSL ALL</translation>
    </message>
    <message>
        <source>Batal</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Dibatalkan: %1 dari %2 QSL dibuat.</source>
        <translation>Cancelled: %1 of %2 QSL cards made.</translation>
    </message>
    <message>
        <source>%1 QSL berhasil dibuat.</source>
        <translation>%1 QSL cards made.</translation>
    </message>
    <message>
        <source>

Gagal (%1):</source>
        <translation>

Failed (%1):</translation>
    </message>
    <message>
        <source>
... dan %1 lainnya</source>
        <translation>
... and %1 more</translation>
    </message>
</context>
<context>
    <name>tandamo::ContactListModel</name>
    <message>
        <source>PDF QSL ✓</source>
        <translation>PDF QSL ✓</translation>
    </message>
    <message>
        <source>PDF QSL</source>
        <translation>PDF QSL</translation>
    </message>
</context>
<context>
    <name>tandamo::LoggerApp</name>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Gagal membaca settings: %1</source>
        <translation>Could not read the settings: %1</translation>
    </message>
    <message>
        <source>Gagal menyimpan settings: %1</source>
        <translation>Could not save the settings: %1</translation>
    </message>
    <message>
        <source>ADIF Logger </source>
        <translation>ADIF Logger </translation>
    </message>
    <message>
        <source>⚙ SETTINGS</source>
        <translation>⚙ SETTINGS</translation>
    </message>
    <message>
        <source>Nama Event: -</source>
        <translation>Event Name: -</translation>
    </message>
    <message>
        <source>/ My Callsign : -</source>
        <translation>/ My Callsign : -</translation>
    </message>
    <message>
        <source>PDF QSL SEMUA</source>
        <translation>PDF QSL ALL</translation>
    </message>
    <message>
        <source>Generate Qsl to Pdf 7ZQK - %1 [%2]</source>
        <translation>Generate Qsl to Pdf 7ZQK - %1 [%2]</translation>
    </message>
    <message>
        <source>Nama Event: %1</source>
        <translation>Event Name: %1</translation>
    </message>
    <message>
        <source> / My Callsign : %1</source>
        <translation> / My Callsign : %1</translation>
    </message>
    <message>
        <source>Gagal membuat QSL: %1</source>
        <translation>Could not make the QSL card: %1</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>Buat ulang %1 kartu yang sudah ada?</source>
        <translation>Make the %1 existing cards again?</translation>
    </message>
    <message>
        <source>Selesai</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>&amp;Berkas</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>Buat &amp;semua kartu QSL</source>
        <translation>PDF QSL &amp;all</translation>
    </message>
    <message>
        <source>Buka &amp;folder kartu</source>
        <translation>Open the cards&apos; &amp;folder</translation>
    </message>
    <message>
        <source>&amp;Tata letak kartu…</source>
        <translation>Card &amp;layout…</translation>
    </message>
    <message>
        <source>7ZQK QSL Cards</source>
        <translation>7ZQK QSL Cards</translation>
    </message>
    <message>
        <source>Pembuat kartu QSL stasiun event: daftar QSO event dan kartu QSL sebagai PDF.</source>
        <translation>QSL card maker of an event station: the event&apos;s contacts and their QSL cards as PDF files.</translation>
    </message>
    <message>
        <source>DATE</source>
        <translation>DATE</translation>
    </message>
    <message>
        <source>TIME</source>
        <translation>TIME</translation>
    </message>
    <message>
        <source>CALLSIGN</source>
        <translation>CALLSIGN</translation>
    </message>
    <message>
        <source>NAME</source>
        <translation>NAME</translation>
    </message>
    <message>
        <source>MODE</source>
        <translation>MODE</translation>
    </message>
    <message>
        <source>BAND</source>
        <translation>BAND</translation>
    </message>
    <message>
        <source>FREQ</source>
        <translation>FREQ</translation>
    </message>
    <message>
        <source>ACTION</source>
        <translation>ACTION</translation>
    </message>
    <message>
        <source>PUBLISH WEB</source>
        <translation>PUBLISH WEB</translation>
    </message>
    <message>
        <source>Menerbitkan web</source>
        <translation>Publishing the web page</translation>
    </message>
    <message>
        <source>Gagal menerbitkan web: %1</source>
        <translation>Could not publish the web page: %1</translation>
    </message>
    <message>
        <source>Gagal menandai QSL terkirim: %1</source>
        <translation>Could not mark the QSL as sent: %1</translation>
    </message>
</context>
<context>
    <name>tandamo::SettingsWindow</name>
    <message>
        <source>Settings &amp; QSL Preview</source>
        <translation>Settings &amp; QSL Preview</translation>
    </message>
    <message>
        <source>PREVIEW NAME</source>
        <translation>PREVIEW NAME</translation>
    </message>
    <message>
        <source>CONFIGURATION</source>
        <translation>CONFIGURATION</translation>
    </message>
    <message>
        <source>Event: %1</source>
        <translation>Event: %1</translation>
    </message>
    <message>
        <source> / My Call: %1</source>
        <translation> / My Call: %1</translation>
    </message>
    <message>
        <source>TEXT COLORS</source>
        <translation>TEXT COLORS</translation>
    </message>
    <message>
        <source>PILIH WARNA CALLSIGN</source>
        <translation>CHOOSE CALLSIGN COLOUR</translation>
    </message>
    <message>
        <source>PILIH WARNA NAMA</source>
        <translation>CHOOSE NAME COLOUR</translation>
    </message>
    <message>
        <source>ADJUST POSITION (SLIDER)</source>
        <translation>ADJUST POSITION (SLIDER)</translation>
    </message>
    <message>
        <source>SAVE SETTINGS</source>
        <translation>SAVE SETTINGS</translation>
    </message>
    <message>
        <source>LIVE PREVIEW (Canvas Scale)</source>
        <translation>LIVE PREVIEW (Canvas Scale)</translation>
    </message>
    <message>
        <source>Pilih Warna Callsign</source>
        <translation>Choose the Callsign Colour</translation>
    </message>
    <message>
        <source>Pilih Warna Nama</source>
        <translation>Choose the Name Colour</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>Settings berhasil disimpan!</source>
        <translation>Settings saved!</translation>
    </message>
</context>
</TS>
