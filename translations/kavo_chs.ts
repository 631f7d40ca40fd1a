<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>BootPreview</name>
    <message>
        <source>The dump did not show a picture: it may not boot.</source>
        <translation>转储没有显示画面：它可能无法启动。</translation>
    </message>
</context>
<context>
    <name>Console</name>
    <message>
        <source>Save log...</source>
        <translation>保存日志...</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Text files (*.txt);;All files (*)</source>
        <translation>文本文件 (*.txt);;所有文件 (*)</translation>
    </message>
    <message>
        <source>The log could not be saved: %1</source>
        <translation>无法保存日志：%1</translation>
    </message>
    <message>
        <source>Open backup folder</source>
        <translation>打开备份文件夹</translation>
    </message>
    <message>
        <source>The backup folder %1 could not be created.</source>
        <translation>无法创建备份文件夹 %1。</translation>
    </message>
    <message>
        <source>No save has been backed up yet; Write RAM stores a backup in %1 before it writes.</source>
        <translation>尚未备份任何存档；写入 RAM 在写入前会把备份保存到 %1。</translation>
    </message>
    <message>
        <source>No file manager could open the backup folder: %1</source>
        <translation>没有文件管理器能打开备份文件夹：%1</translation>
    </message>
</context>
<context>
    <name>DumpCheck</name>
    <message>
        <source>CRC32: %1</source>
        <translation>CRC32: %1</translation>
    </message>
    <message>
        <source>SHA-1: %1</source>
        <translation>SHA-1: %1</translation>
    </message>
    <message>
        <source>Not a known good dump (CRC32 %1)</source>
        <translation type="vanished">不是已知的正确转储（CRC32 %1）</translation>
    </message>
    <message>
        <source>Verified good dump: %1</source>
        <translation type="vanished">已验证为正确转储：%1</translation>
    </message>
    <message>
        <source>The game database lists %1 bytes of ROM for %2; %3 bytes were dumped.</source>
        <translation>游戏数据库记载 %2 的 ROM 为 %1 字节；实际转储了 %3 字节。</translation>
    </message>
    <message>
        <source>Header checksum OK</source>
        <translation>文件头校验和正确</translation>
    </message>
    <message>
        <source>Header checksum mismatch: expected 0x%1, found 0x%2</source>
        <translation>文件头校验和不匹配：应为 0x%1，实际为 0x%2</translation>
    </message>
    <message>
        <source>Global checksum OK</source>
        <translation>全局校验和正确</translation>
    </message>
    <message>
        <source>Global checksum mismatch: expected 0x%1, found 0x%2</source>
        <translation>全局校验和不匹配：应为 0x%1，实际为 0x%2</translation>
    </message>
    <message>
        <source>Complement check OK</source>
        <translation>补码校验正确</translation>
    </message>
    <message>
        <source>Complement check mismatch: expected 0x%1, found 0x%2</source>
        <translation>补码校验不匹配：应为 0x%1，实际为 0x%2</translation>
    </message>
    <message>
        <source>Known good dump: %1</source>
        <translation>已知正确转储：%1</translation>
    </message>
    <message>
        <source>CRC-32 matches %1, but SHA-1 does not: not a known-good dump</source>
        <translation>CRC-32 与 %1 一致，但 SHA-1 不一致：不是已知的正确转储</translation>
    </message>
    <message>
        <source>Not in the known-good list (CRC32 %1)</source>
        <translation>不在已知正确转储列表中（CRC32 %1）</translation>
    </message>
    <message>
        <source>Warning: every byte of the dump is 0x%1: an empty slot, dirty contacts or the wrong voltage?</source>
        <translation>警告：转储的每个字节都是 0x%1：卡槽为空、触点脏污或电压错误？</translation>
    </message>
    <message>
        <source>The header says %1 of ROM; the dump holds %2.</source>
        <translation>卡带头标明 ROM 为 %1；转储为 %2。</translation>
    </message>
    <message>
        <source>Info measured %1 of ROM; the dump holds %2.</source>
        <translation>“信息”测得 ROM 为 %1；转储为 %2。</translation>
    </message>
    <message>
        <source>The header says %1 of save memory; the file holds %2.</source>
        <translation>卡带头标明存档存储器为 %1；文件为 %2。</translation>
    </message>
    <message>
        <source>The game list says %1 of save memory; the file holds %2.</source>
        <translation>游戏列表标明存档存储器为 %1；文件为 %2。</translation>
    </message>
    <message>
        <source>Info measured %1 of save memory; the file holds %2.</source>
        <translation>“信息”测得存档存储器为 %1；文件为 %2。</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <source>%1 B</source>
        <translation>%1 B</translation>
    </message>
    <message>
        <source>The header says this cartridge has no save memory: the file holds what the bus returned.</source>
        <translation>卡带头标明此卡带没有存档存储器：文件中是总线返回的数据。</translation>
    </message>
    <message>
        <source>Warning: every byte of the save is 0x%1: no save memory answered, it was never written, or the contacts are dirty?</source>
        <translation>警告：存档的每个字节都是 0x%1：存档存储器没有应答、从未写入过，还是触点脏污？</translation>
    </message>
    <message>
        <source>The file has %1 bytes; the first %2 were written.</source>
        <translation>文件有 %1 字节；已写入前 %2 字节。</translation>
    </message>
</context>
<context>
    <name>FamicomThread</name>
    <message>
        <source>Can not found device.</source>
        <translation>找不到设备。</translation>
    </message>
    <message>
        <source>Initialize device error.</source>
        <translation>设备初始化错误。</translation>
    </message>
    <message>
        <source>Read file :</source>
        <translation>读取文件：</translation>
    </message>
    <message>
        <source>Open File error.</source>
        <translation>打开文件错误。</translation>
    </message>
    <message>
        <source>Read File error.</source>
        <translation>读取文件错误。</translation>
    </message>
    <message>
        <source>Read %1 Bytes</source>
        <translation>读取 %1 字节</translation>
    </message>
    <message>
        <source>Save file error.</source>
        <translation>保存文件错误。</translation>
    </message>
    <message>
        <source>Transferred %1 bytes in %2 s (%3 KiB/s).</source>
        <translation type="vanished">在 %2 秒内传输了 %1 字节（%3 KiB/s）。</translation>
    </message>
    <message>
        <source>The file (%1 bytes) is larger than the flash chip (%2 bytes).</source>
        <translation>文件（%1 字节）大于闪存芯片（%2 字节）。</translation>
    </message>
    <message>
        <source>%1: Not a regular file.</source>
        <translation>%1: 不是普通文件。</translation>
    </message>
    <message>
        <source>Backup of the cartridge save failed: the save could not be read whole.</source>
        <translation>卡带存档备份失败：无法完整读取存档。</translation>
    </message>
    <message>
        <source>Nothing was written to the cartridge.</source>
        <translation>未向卡带写入任何数据。</translation>
    </message>
    <message>
        <source>Backup of the cartridge save failed: %1</source>
        <translation>卡带存档备份失败：%1</translation>
    </message>
    <message>
        <source>Backup of the cartridge save: %1</source>
        <translation>卡带存档备份：%1</translation>
    </message>
    <message>
        <source>An old backup could not be removed: %1</source>
        <translation>无法删除旧备份：%1</translation>
    </message>
    <message>
        <source>the file could not be opened.</source>
        <translation>无法打开文件。</translation>
    </message>
    <message>
        <source>The file has %1 bytes; the save size chosen is %2 bytes.</source>
        <translation>文件有 %1 字节；所选存档大小为 %2 字节。</translation>
    </message>
    <message>
        <source>Transferred %1 bytes in %2 s (%3 KiB/s)</source>
        <translation>传输 %1 字节，用时 %2 秒（%3 KiB/s）</translation>
    </message>
    <message>
        <source>; verified %1 bytes in %2 s</source>
        <translation>；校验 %1 字节，用时 %2 秒</translation>
    </message>
    <message>
        <source>; backup read %1 bytes in %2 s</source>
        <translation>；备份读取 %1 字节，用时 %2 秒</translation>
    </message>
    <message>
        <source>The file&apos;s clock could not be read; the cartridge&apos;s clock is left as it is.</source>
        <translation>无法读取文件中的时钟；卡带的时钟保持不变。</translation>
    </message>
    <message>
        <source>The %1 bytes after the save do not hold clock registers; the cartridge&apos;s clock is left as it is.</source>
        <translation>存档之后的 %1 字节不是时钟寄存器；卡带的时钟保持不变。</translation>
    </message>
    <message>
        <source>Clock: %1</source>
        <translation>时钟：%1</translation>
    </message>
    <message>
        <source>The write could not be recorded: %1</source>
        <translation>无法记录此次写入：%1</translation>
    </message>
    <message>
        <source>%1: The file has %2 bytes; no cartridge ROM is larger than %3 bytes.</source>
        <translation>%1: 文件有 %2 字节；没有任何卡带 ROM 大于 %3 字节。</translation>
    </message>
    <message>
        <source>The file holds no clock after the save; the cartridge&apos;s clock is left as it is.</source>
        <translation>文件中存档之后没有时钟数据；卡带的时钟保持不变。</translation>
    </message>
    <message>
        <source>The cartridge keeps no clock; the file holds the save alone.</source>
        <translation>卡带没有时钟；文件只包含存档。</translation>
    </message>
    <message>
        <source>The cartridge keeps its save; a backup of it is in %1</source>
        <translation>卡带保留原有存档；其备份位于 %1</translation>
    </message>
    <message>
        <source>The cartridge holds the new save; the save it replaced is in the backup %1</source>
        <translation>卡带中现为新存档；被替换的存档在备份 %1 中</translation>
    </message>
    <message>
        <source>The cartridge&apos;s save may be partly erased or written; the save it held is in the backup %1</source>
        <translation>卡带存档可能已被部分擦除或写入；原有存档在备份 %1 中</translation>
    </message>
    <message>
        <source>The board stopped answering at byte %1 of %2.</source>
        <translation>板卡在第 %1 字节（共 %2 字节）处停止响应。</translation>
    </message>
    <message>
        <source>The board refused a write at byte %1 of %2.</source>
        <translation>板卡在第 %1 字节（共 %2 字节）处拒绝了写入。</translation>
    </message>
    <message>
        <source>The board stopped answering while the chip was erasing.</source>
        <translation>芯片擦除期间板卡停止响应。</translation>
    </message>
    <message>
        <source>The cartridge reads back other bytes than were written, from byte %1 of %2.</source>
        <translation>卡带回读的数据与写入的不同，从第 %1 字节（共 %2 字节）开始。</translation>
    </message>
    <message>
        <source>The mapper script %1 failed.</source>
        <translation>映射脚本 %1 执行失败。</translation>
    </message>
    <message>
        <source>The new save was written whole but not checked to its end; the save it held is in the backup %1</source>
        <translation>新存档已完整写入，但未能校验到最后；原来的存档在备份 %1 中</translation>
    </message>
    <message>
        <source>The flash chip holds the whole file, not checked to its end.</source>
        <translation>闪存芯片中已写入整个文件，但未能校验到最后。</translation>
    </message>
    <message>
        <source>The flash chip is partly erased or programmed: write the file again before using the cartridge.</source>
        <translation>闪存芯片只被部分擦除或写入：使用卡带前请重新写入该文件。</translation>
    </message>
    <message>
        <source>Not in the known-good list: reading the cartridge again to confirm the dump.</source>
        <translation>不在已知良好列表中：正在再次读取卡带以确认转储。</translation>
    </message>
    <message>
        <source>Second read matches: the dump is stable.</source>
        <translation>第二次读取一致：转储稳定。</translation>
    </message>
    <message>
        <source>%1 (%2 reads)</source>
        <translation>%1（%2 次读取）</translation>
    </message>
    <message>
        <source>Every byte was read the same twice after %1 reads; banks settled: %2.</source>
        <translation>读取 %1 次后，每个字节都已有两次读取结果相同；已稳定的 bank：%2。</translation>
    </message>
    <message>
        <source>Some bytes were never read the same twice in %1 reads, in banks %2: the contacts may be dirty. Nothing was written; clean the contacts and dump again.</source>
        <translation>有些字节在 %1 次读取中从未有两次结果相同，位于 bank %2：触点可能脏了。未写入任何内容；请清洁触点后重新转储。</translation>
    </message>
    <message>
        <source>The second read differs in %1 bytes, in banks %2 (first at 0x%3): the contacts may be dirty. Nothing was written; clean the contacts and dump again.</source>
        <translation>第二次读取有 %1 个字节不同，位于 bank %2（第一个在 0x%3）：触点可能脏了。未写入任何内容；请清洁触点后重新转储。</translation>
    </message>
    <message>
        <source>Every byte of the save was read the same twice after %1 reads.</source>
        <translation>读取 %1 次后，存档的每个字节都已有两次读取结果相同。</translation>
    </message>
    <message>
        <source>Some bytes of the save were never read the same twice in %1 reads: the contacts may be dirty; clean them before writing the save.</source>
        <translation>存档中有些字节在 %1 次读取中从未有两次结果相同：触点可能脏了；请在写入存档前清洁触点。</translation>
    </message>
    <message>
        <source>Some bytes of the save were never read the same twice in %1 reads: the contacts may be dirty. Nothing was written; clean the contacts and read the save again.</source>
        <translation>存档中有些字节在 %1 次读取中从未有两次结果相同：触点可能脏了。未写入任何内容；请清洁触点后重新读取存档。</translation>
    </message>
    <message>
        <source>The second read of the save differs in %1 bytes (first at 0x%2): the contacts may be dirty; clean them before writing the save.</source>
        <translation>存档的第二次读取有 %1 个字节不同（第一个在 0x%2）：触点可能脏了；请在写入存档前清洁触点。</translation>
    </message>
    <message>
        <source>The second read of the save differs in %1 bytes (first at 0x%2): the contacts may be dirty. Nothing was written; clean the contacts and read the save again.</source>
        <translation>存档的第二次读取有 %1 个字节不同（第一个在 0x%2）：触点可能脏了。未写入任何内容；请清洁触点后重新读取存档。</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateTab</name>
    <message>
        <source>Update Firmware</source>
        <translation>更新固件</translation>
    </message>
    <message>
        <source>Starting update firmware , pelase wait...</source>
        <translation>正在开始更新固件，请稍候...</translation>
    </message>
    <message>
        <source>First turn off anti-virus software.</source>
        <translation>首先请关闭杀毒软件。</translation>
    </message>
    <message>
        <source>Next press &quot;Update Firmware&quot; to update firmware.</source>
        <translation>然后点击“更新固件”来更新固件。</translation>
    </message>
    <message>
        <source><byte value="xd"/>
</source>
        <translation><byte value="xd"/>
</translation>
    </message>
    <message>
        <source>&gt;Operation failure.</source>
        <translation>&gt;操作失败。</translation>
    </message>
    <message>
        <source>&gt;Success!</source>
        <translation>&gt;成功！</translation>
    </message>
</context>
<context>
    <name>GbClock</name>
    <message>
        <source>day %1, %2:%3:%4</source>
        <translation>第 %1 天，%2:%3:%4</translation>
    </message>
    <message>
        <source> (halted)</source>
        <translation> （已停止）</translation>
    </message>
</context>
<context>
    <name>MainTab</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Dump</source>
        <translation>读取</translation>
    </message>
    <message>
        <source>FLASH</source>
        <translation>烧录</translation>
    </message>
    <message>
        <source>Read RAM</source>
        <translation>读取 RAM</translation>
    </message>
    <message>
        <source>Write RAM</source>
        <translation>写入 RAM</translation>
    </message>
    <message>
        <source>Show cartridge information!</source>
        <translation>显示卡带信息！</translation>
    </message>
    <message>
        <source>Dump ROM from cartridge!</source>
        <translation>从卡带读取 ROM！</translation>
    </message>
    <message>
        <source>Flash ROM to a writeable cartridge!</source>
        <translation>将 ROM 烧录到可写卡带！</translation>
    </message>
    <message>
        <source>Read SRAM from cartridge!</source>
        <translation>从卡带读取 SRAM！</translation>
    </message>
    <message>
        <source>Write SRAM to cartridge!</source>
        <translation>将 SRAM 写入卡带！</translation>
    </message>
    <message>
        <source>&gt;Operation failure.</source>
        <translation>&gt;操作失败。</translation>
    </message>
    <message>
        <source>&gt;Success!</source>
        <translation>&gt;成功！</translation>
    </message>
    <message>
        <source>Vorlan Driver Series for GB/GBC/GBA 3.0 started.</source>
        <translation>Vorlan GB/GBC/GBA 驱动系列 3.0 已启动。</translation>
    </message>
    <message>
        <source>Support all functions, need &lt;span style=&quot;color: #ffcc00;&quot;&gt;KDX_PCB02_FW303&lt;/span&gt; firmware.</source>
        <translation>支持全部功能，需要 &lt;span style=&quot;color: #ffcc00;&quot;&gt;KDX_PCB02_FW303&lt;/span&gt; 固件。</translation>
    </message>
    <message>
        <source>To dump GB/GBC cartridge,please switch power to 5V.</source>
        <translation>读取 GB/GBC 卡带时，请将电源切换到 5V。</translation>
    </message>
    <message>
        <source>To dump GBA cartridge,please switch power to 3.3V.</source>
        <translation>读取 GBA 卡带时，请将电源切换到 3.3V。</translation>
    </message>
    <message>
        <source>Part of homebrew GB/GBC flash cart need 3.3V power.</source>
        <translation>部分自制 GB/GBC 烧录卡需要 3.3V 电源。</translation>
    </message>
    <message>
        <source><byte value="xd"/>
</source>
        <translation><byte value="xd"/>
</translation>
    </message>
    <message>
        <source>Can not found dump device.</source>
        <translation>找不到读卡设备。</translation>
    </message>
    <message>
        <source>--Device information--</source>
        <translation>--设备信息--</translation>
    </message>
    <message>
        <source>Driver label: </source>
        <translation>驱动器卷标: </translation>
    </message>
    <message>
        <source>Device firmware: </source>
        <translation>设备固件: </translation>
    </message>
    <message>
        <source>Initialize device error.</source>
        <translation>设备初始化错误。</translation>
    </message>
    <message>
        <source>Read ROM error.</source>
        <translation>读取 ROM 错误。</translation>
    </message>
    <message>
        <source>--GB/GBC Cartridge information--</source>
        <translation>--GB/GBC 卡带信息--</translation>
    </message>
    <message>
        <source>Title: </source>
        <translation>标题: </translation>
    </message>
    <message>
        <source>Cart type: </source>
        <translation>卡带类型: </translation>
    </message>
    <message>
        <source>ROM Size: </source>
        <translation>ROM 大小: </translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>RAM Size: </source>
        <translation>RAM 大小: </translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Can not auto detect cartridge information.</source>
        <translation>无法自动检测卡带信息。</translation>
    </message>
    <message>
        <source>Maybe no insert cart or it&apos;s a black cart.</source>
        <translation>可能未插入卡带，或者是黑卡。</translation>
    </message>
    <message>
        <source>Also try:</source>
        <translation>也可以尝试：</translation>
    </message>
    <message>
        <source> 1.Turn off anti-virus software.</source>
        <translation> 1.关闭杀毒软件。</translation>
    </message>
    <message>
        <source> 2.Damaged or Dirty.</source>
        <translation> 2.卡带可能损坏或脏污。</translation>
    </message>
    <message>
        <source> 3.Switch correct volte on dump board.</source>
        <translation> 3.在读卡板上切换到正确的电压。</translation>
    </message>
    <message>
        <source> 4.Try again.</source>
        <translation> 4.重试。</translation>
    </message>
    <message>
        <source>--GBA Cartridge information--</source>
        <translation>--GBA 卡带信息--</translation>
    </message>
    <message>
        <source>Year: </source>
        <translation>年份: </translation>
    </message>
    <message>
        <source>Publisher: </source>
        <translation>发行商: </translation>
    </message>
    <message>
        <source>Detect GBA cartridge, but can not detect detail.</source>
        <translation>检测到 GBA 卡带，但无法检测详细信息。</translation>
    </message>
    <message>
        <source>Read ROM to...</source>
        <translation>读取 ROM 到...</translation>
    </message>
    <message>
        <source>Read save to...</source>
        <translation>读取存档到...</translation>
    </message>
    <message>
        <source>Get Save File.</source>
        <translation>选择存档文件。</translation>
    </message>
    <message>
        <source>Get ROM File.</source>
        <translation>选择 ROM 文件。</translation>
    </message>
    <message>
        <source>GB/GBC Rom (*.gb *.gbc)</source>
        <translation>GB/GBC ROM (*.gb *.gbc)</translation>
    </message>
    <message>
        <source>GBA Rom (*.gba)</source>
        <translation>GBA ROM (*.gba)</translation>
    </message>
    <message>
        <source>GB/GBC save (*.sav)</source>
        <translation>GB/GBC 存档 (*.sav)</translation>
    </message>
    <message>
        <source>GBA save (*.sav)</source>
        <translation>GBA 存档 (*.sav)</translation>
    </message>
    <message>
        <source>GB/GBC ROM (*.gb *.gbc)</source>
        <translation>GB/GBC ROM (*.gb *.gbc)</translation>
    </message>
    <message>
        <source>GBA ROM (*.gba)</source>
        <translation>GBA ROM (*.gba)</translation>
    </message>
    <message>
        <source>Reading data from ROM to file:</source>
        <translation>正在从 ROM 读取数据到文件：</translation>
    </message>
    <message>
        <source>Reading data from save to file:</source>
        <translation>正在从存档读取数据到文件：</translation>
    </message>
    <message>
        <source>Writing save to cartridge from file:</source>
        <translation>正在从文件写入存档到卡带：</translation>
    </message>
    <message>
        <source>Writing rom to cartridge from file:</source>
        <translation>正在从文件写入 ROM 到卡带：</translation>
    </message>
    <message>
        <source>Not exists script file :</source>
        <translation>脚本文件不存在：</translation>
    </message>
    <message>
        <source>Flash chip is 16bit width</source>
        <translation>闪存芯片为 16 位宽</translation>
    </message>
    <message>
        <source>Flash chip size is :</source>
        <translation>闪存芯片容量为：</translation>
    </message>
    <message>
        <source>Flash chip is 8bit width</source>
        <translation>闪存芯片为 8 位宽</translation>
    </message>
    <message>
        <source>Warning: the header&apos;s RAM size (%1) is not offered; choose the RAM size by hand.</source>
        <translation>警告：卡带头中的 RAM 大小（%1）不在可选范围内；请手动选择 RAM 大小。</translation>
    </message>
    <message>
        <source>Save type measured: not certain (no SRAM or FLASH answered, and the EEPROM reads are empty, as an empty EEPROM or no save memory reads); choose the save type by hand.</source>
        <translation>测得的存档类型：不确定（SRAM 和 FLASH 均无应答，EEPROM 读出为空，空白 EEPROM 或没有存档存储器时都会如此）；请手动选择存档类型。</translation>
    </message>
    <message>
        <source>Save type could not be measured; choose the save type by hand.</source>
        <translation>无法测定存档类型；请手动选择存档类型。</translation>
    </message>
    <message>
        <source>Save type measured: %1 %2</source>
        <translation>测得的存档类型：%1 %2</translation>
    </message>
    <message>
        <source>Save type measured: not certain (the EEPROM reads fit neither size); choose the save type by hand.</source>
        <translation>测得的存档类型：不确定（EEPROM 读出与两种容量都不符）；请手动选择存档类型。</translation>
    </message>
    <message>
        <source>Warning: the save byte at 0x0000 could not be put back to %1; the save may be damaged. Read the save and check it before writing to the cartridge.</source>
        <translation>警告：地址 0x0000 的存档字节无法恢复为 %1；存档可能已损坏。请先读取存档并检查，再向卡带写入。</translation>
    </message>
    <message>
        <source>Save type measured: not certain (the save memory answered neither as SRAM nor as FLASH); choose the save type by hand.</source>
        <translation>测得的存档类型：不确定（存档存储器的应答既不像 SRAM 也不像 FLASH）；请手动选择存档类型。</translation>
    </message>
    <message>
        <source>Warning: the FLASH chip may still be in its identification mode; take the cartridge out and put it back before reading the save.</source>
        <translation>警告：FLASH 芯片可能仍处于识别模式；读取存档前请拔出卡带再重新插入。</translation>
    </message>
    <message>
        <source>Save type measured: FLASH, size not certain (chip ID %1 %2); choose 64 KB or 128 KB by hand.</source>
        <translation>测得的存档类型：FLASH，容量不确定（芯片 ID %1 %2）；请手动选择 64 KB 或 128 KB。</translation>
    </message>
    <message>
        <source>ROM size measured: %1 MB</source>
        <translation type="vanished">测得的 ROM 大小：%1 MB</translation>
    </message>
    <message>
        <source>ROM size could not be measured; choose the ROM size by hand.</source>
        <translation>无法测定 ROM 大小；请手动选择 ROM 大小。</translation>
    </message>
    <message>
        <source>The dump board cannot be reserved for this program: %1</source>
        <translation>无法为本程序占用烧录板：%1</translation>
    </message>
    <message>
        <source>The dump board is in use by %1 (process %2); try again once it has finished.</source>
        <translation>烧录板正被 %1（进程 %2）使用；请等它结束后再试。</translation>
    </message>
    <message>
        <source>The dump board is in use by another program; try again once it has finished.</source>
        <translation>烧录板正被其他程序使用；请等它结束后再试。</translation>
    </message>
    <message>
        <source>Unfinished write: the ROM write to %1 started %2 never ended; the cartridge may hold part of it. Write %3 to it again.</source>
        <translation>未完成的写入：于 %2 开始向 %1 写入 ROM，但从未结束；卡带中可能只有部分数据。请重新写入 %3。</translation>
    </message>
    <message>
        <source>Unfinished write: the save write to %1 started %2 never ended; the cartridge may hold part of it. Its save from before is in %3: write that file to the cartridge to restore it.</source>
        <translation>未完成的写入：于 %2 开始向 %1 写入存档，但从未结束；卡带中可能只有部分数据。写入前的存档保存在 %3：将该文件写入卡带即可恢复。</translation>
    </message>
    <message>
        <source>Probing the save memory: this writes one save byte and puts it back, and asks a FLASH chip for its identification.</source>
        <translation>正在探测存档存储器：这会改写存档的 1 个字节并恢复原值，并向 FLASH 芯片查询其标识。</translation>
    </message>
    <message>
        <source>ROM size measured: %1 MB; choose %2 in ROM SIZE before Dump.</source>
        <translation>测得的 ROM 大小：%1 MB；读取前请在 ROM 大小中选择 %2。</translation>
    </message>
    <message>
        <source>Save type measured: EEPROM %1; choose EEP and %2 before Read RAM or Write RAM.</source>
        <translation>测得的存档类型：EEPROM %1；读取 RAM 或写入 RAM 前请选择 EEP 和 %2。</translation>
    </message>
    <message>
        <source>Save type not found by reading: an erased EEPROM, SRAM and FLASH read alike; choose the save type by hand (kavo-cli probe-save measures it by writing one save byte and putting it back).</source>
        <translation>仅靠读取无法确定存档类型：已擦除的 EEPROM、SRAM 和 FLASH 读出来一样；请手动选择存档类型（kavo-cli probe-save 会改写存档的 1 个字节并恢复原值来测定它）。</translation>
    </message>
    <message>
        <source>Warning: this cartridge type is read by the %1 script (%2), not by the preselected %3; choose %1 in MBC TYPE before Dump.</source>
        <translation>警告：此卡带类型需用 %1 脚本（%2）读取，而不是预选的 %3；读取前请在 MBC 类型中选择 %1。</translation>
    </message>
    <message>
        <source>Warning: the game list gives %1KB of ROM for this game code, but %2KB were measured; the record may be another game&apos;s: check the sizes before Dump.</source>
        <translation>警告：游戏列表中此游戏代码的 ROM 为 %1KB，但测得 %2KB；该记录可能属于另一款游戏：读取前请检查大小。</translation>
    </message>
    <message>
        <source>No board has been found yet: press Info to find it.</source>
        <translation>尚未找到读卡板：请按“信息”查找。</translation>
    </message>
    <message>
        <source>Warning: the cartridge header read differently twice: the contacts may be dirty. Clean them and press Info again before Dump.</source>
        <translation>警告：卡带头信息两次读取结果不同：触点可能脏污。读取前请清洁触点并再按一次“信息”。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; (%2, header checksum 0x%3)</source>
        <translation>“%1”（%2，文件头校验和 0x%3）</translation>
    </message>
    <message>
        <source>&quot;%1&quot; (game code %2, complement 0x%3)</source>
        <translation>“%1”（游戏代码 %2，补码校验 0x%3）</translation>
    </message>
    <message>
        <source>a cartridge without a readable header</source>
        <translation>无法读取文件头的卡带</translation>
    </message>
    <message>
        <source>Warning: the slot holds %1, not %2, which the last Info read; press Info to read the cartridge in the slot.</source>
        <translation>警告：卡槽中是 %1，而不是上次“信息”读取的 %2；请按“信息”读取卡槽中的卡带。</translation>
    </message>
    <message>
        <source>GBC only</source>
        <translation>仅限 GBC</translation>
    </message>
    <message>
        <source>GBC, also runs on GB</source>
        <translation>GBC，也可在 GB 上运行</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>CGB flag: 0x%1 (%2)</source>
        <translation>CGB 标志: 0x%1（%2）</translation>
    </message>
    <message>
        <source>ROM version: %1</source>
        <translation>ROM 版本: %1</translation>
    </message>
    <message>
        <source>The cartridge reads all 0xFF: an erased flash cartridge, or an empty slot.</source>
        <translation>卡带读出的数据全部为 0xFF：这是已擦除的闪存卡带，或卡槽中没有卡带。</translation>
    </message>
    <message>
        <source>Game code: </source>
        <translation>游戏代码: </translation>
    </message>
    <message>
        <source>The save&apos;s flash chip is being erased: closing now leaves it partly erased; the save it held is in the backup %1</source>
        <translation>正在擦除存档的闪存芯片：现在关闭会使其只被部分擦除；原来的存档在备份 %1 中</translation>
    </message>
    <message>
        <source>The save is being written: it is finished before the window closes, and the cartridge then holds the new save; the save it held is in the backup %1</source>
        <translation>正在写入存档：窗口关闭前会先写完，之后卡带中为新存档；原来的存档在备份 %1 中</translation>
    </message>
    <message>
        <source>The flash chip is being erased: closing now leaves it partly erased.</source>
        <translation>正在擦除闪存芯片：现在关闭会使其只被部分擦除。</translation>
    </message>
    <message>
        <source>The flash chip is being programmed: closing now stops between two banks and leaves the chip partly programmed.</source>
        <translation>正在写入闪存芯片：现在关闭会在两个存储体之间停止，芯片只被部分写入。</translation>
    </message>
</context>
<context>
    <name>ProgressMeter</name>
    <message>
        <source>Busy, %1 elapsed</source>
        <translation type="vanished">忙碌中，已用 %1</translation>
    </message>
    <message>
        <source>Erasing flash chip… %1</source>
        <translation>正在擦除闪存芯片… %1</translation>
    </message>
    <message>
        <source>%1% — %2 of %3 MiB</source>
        <translation>%1% — %2 / %3 MiB</translation>
    </message>
    <message>
        <source>%1% — %2 of %3 KiB</source>
        <translation>%1% — %2 / %3 KiB</translation>
    </message>
    <message>
        <source>, %1 KiB/s, %2 left</source>
        <translation>，%1 KiB/s，剩余 %2</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Unknow operate!</source>
        <translation>未知操作！</translation>
    </message>
    <message>
        <source>dump core script error
</source>
        <translation>读取核心脚本错误
</translation>
    </message>
    <message>
        <source>Start dump rom...</source>
        <translation>开始读取 ROM...</translation>
    </message>
    <message>
        <source>Dump rom finish.</source>
        <translation>ROM 读取完成。</translation>
    </message>
    <message>
        <source>Start dump save...</source>
        <translation>开始读取存档...</translation>
    </message>
    <message>
        <source>Dump save finish.</source>
        <translation>存档读取完成。</translation>
    </message>
    <message>
        <source>Start write save...</source>
        <translation>开始写入存档...</translation>
    </message>
    <message>
        <source>Write save finish.</source>
        <translation>存档写入完成。</translation>
    </message>
    <message>
        <source>Start erase flash chip...</source>
        <translation>开始擦除闪存芯片...</translation>
    </message>
    <message>
        <source>Erase flash chip finish.</source>
        <translation>闪存芯片擦除完成。</translation>
    </message>
    <message>
        <source>Start flash ROM...</source>
        <translation>开始烧录 ROM...</translation>
    </message>
    <message>
        <source>Flash ROM finish.</source>
        <translation>ROM 烧录完成。</translation>
    </message>
    <message>
        <source>Verify OK.</source>
        <translation>校验成功。</translation>
    </message>
    <message>
        <source>Verify failed at 0x%1.</source>
        <translation>校验失败，位置 0x%1。</translation>
    </message>
    <message>
        <source>The board did not answer while waiting for the erase.</source>
        <translation>等待擦除时设备没有响应。</translation>
    </message>
    <message>
        <source>The chip still does not read erased after 30 s. Cancel ends the wait.</source>
        <translation>30 秒后芯片仍未读出擦除状态。按取消可结束等待。</translation>
    </message>
    <message>
        <source>The script moved %1 bytes of the %2 asked.</source>
        <translation>脚本只传输了要求的 %2 字节中的 %1 字节。</translation>
    </message>
    <message>
        <source>Erase flash chip failed.</source>
        <translation>擦除闪存芯片失败。</translation>
    </message>
    <message>
        <source>The mapper script has no clock: the cartridge&apos;s clock is left out.</source>
        <translation>映射脚本不支持时钟：卡带的时钟未被处理。</translation>
    </message>
    <message>
        <source>Erase canceled: the chip may be partly erased.</source>
        <translation>擦除已取消：芯片可能只擦除了一部分。</translation>
    </message>
    <message>
        <source>Stopped on request: nothing was read or written.</source>
        <translation>已按请求停止：未读取也未写入任何内容。</translation>
    </message>
    <message>
        <source>Stop requested: the save write goes on to its end first, as a save written halfway would be lost.</source>
        <translation>已请求停止：存档写入会先完成，因为写到一半的存档将会丢失。</translation>
    </message>
    <message>
        <source>Stopped on request: the read ended early; no file was written.</source>
        <translation>已按请求停止：读取提前结束，未写入任何文件。</translation>
    </message>
    <message>
        <source>Stopped on request: nothing was written to the cartridge.</source>
        <translation>已按请求停止：未向卡带写入任何内容。</translation>
    </message>
    <message>
        <source>Stopped on request: the mapper script ran on without moving any data.</source>
        <translation>已按请求停止：映射脚本一直运行却未传输任何数据。</translation>
    </message>
    <message>
        <source>Stopped on request between two banks.</source>
        <translation>已按请求在两个 bank 之间停止。</translation>
    </message>
    <message>
        <source>The flash chip holds the first %1 bytes of the file; the rest of the chip is erased.</source>
        <translation>闪存芯片中为文件的前 %1 字节；芯片其余部分已擦除。</translation>
    </message>
    <message>
        <source>Stopped on request during the check: the flash chip holds the whole file, not checked to its end.</source>
        <translation>校验期间已按请求停止：闪存芯片中为完整文件，但未校验完毕。</translation>
    </message>
</context>
<context>
    <name>RunPictures</name>
    <message>
        <source>Export photos…</source>
        <translation>导出照片…</translation>
    </message>
    <message>
        <source>No boot preview: %1</source>
        <translation>没有启动预览：%1</translation>
    </message>
    <message>
        <source>%1 photo(s) written to %2</source>
        <translation>已将 %1 张照片写入 %2</translation>
    </message>
    <message>
        <source>The photos could not be written: %1</source>
        <translation>无法写入照片：%1</translation>
    </message>
    <message>
        <source>Camera photos</source>
        <translation>相机照片</translation>
    </message>
    <message>
        <source>Boot preview</source>
        <translation>启动预览</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>SYS TYPE:</source>
        <translation>系统类型:</translation>
    </message>
    <message>
        <source>MBC TYPE:</source>
        <translation>MBC 类型:</translation>
    </message>
    <message>
        <source>ROM SIZE:</source>
        <translation>ROM 大小:</translation>
    </message>
    <message>
        <source>RAM SIZE:</source>
        <translation>RAM 大小:</translation>
    </message>
    <message>
        <source>RAM TYPE:</source>
        <translation>RAM 类型:</translation>
    </message>
    <message>
        <source>Verify the data after writing</source>
        <translation>写入后校验数据</translation>
    </message>
</context>
<context>
    <name>TabAbout</name>
    <message>
        <source>Vorlan Cartridge Driver/Dumper</source>
        <translation>Vorlan 卡带驱动/读取器</translation>
    </message>
    <message>
        <source>* Squirrel 3.1 stable (c) 2003-2016
  Alberto Demichelis

* Qt 5.7 (c) 2016
  The Qt Company Ltd.</source>
        <translation>* Squirrel 3.1 stable (c) 2003-2016
  版权所有：Alberto Demichelis

* Qt 5.7 (c) 2016
  版权所有：The Qt Company Ltd.</translation>
    </message>
    <message>
        <source>GB/GBC/GBA Cartridge Dumper</source>
        <translation>GB/GBC/GBA 卡带读取器</translation>
    </message>
    <message>
        <source>Web site: </source>
        <translation>网站: </translation>
    </message>
    <message>
        <source>Email: </source>
        <translation>电子邮件: </translation>
    </message>
    <message>
        <source>This program and device, called set, enables to:
- make game backups from owned cartridges and play them on PC,
- transfer game saves between cartridge and PC,
- test written by yourself games directly on console 
  (rewritable cartridge required).
</source>
        <translation>本程序与设备（合称套件）可以：
- 备份您拥有的卡带中的游戏，并在电脑上游玩，
- 在卡带与电脑之间传输游戏存档，
- 直接在主机上测试您自己编写的游戏 
  （需要可重写的卡带）。
</translation>
    </message>
</context>
<context>
    <name>TabDialog</name>
    <message>
        <source>Kavo Driver 3.0 build - </source>
        <translation>Kavo 驱动程序 3.0 构建 - </translation>
    </message>
    <message>
        <source>GB</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Operation running</source>
        <translation>操作正在进行</translation>
    </message>
    <message>
        <source>An operation is still running. Stop it and close the window?</source>
        <translation type="vanished">仍有操作正在进行。要停止该操作并关闭窗口吗？</translation>
    </message>
    <message>
        <source>Stopping the operation: the window closes once it has ended.</source>
        <translation>正在停止操作：操作结束后窗口将关闭。</translation>
    </message>
    <message>
        <source>An operation is still running. Closing the window abandons it: a read stops and keeps no file, a flash write stops between two banks, a save write is finished first. Close the window?</source>
        <translation>仍有操作正在进行。关闭窗口将放弃该操作：读取会停止且不保留文件，闪存写入会在两个 bank 之间停止，存档写入会先完成。要关闭窗口吗？</translation>
    </message>
</context>
<context>
    <name>UpdateThread</name>
    <message>
        <source>Can not found device.</source>
        <translation type="vanished">找不到设备。</translation>
    </message>
    <message>
        <source>Device firmware: </source>
        <translation type="vanished">设备固件: </translation>
    </message>
    <message>
        <source>This version includes no firmware update; the board keeps its firmware.</source>
        <translation type="vanished">此版本不包含固件更新，读卡板将保留其现有固件。</translation>
    </message>
    <message>
        <source>This program cannot update the board&apos;s firmware; the board keeps the firmware it has.</source>
        <translation>本程序无法更新读卡板的固件；读卡板保留其现有固件。</translation>
    </message>
</context>
</TS>
